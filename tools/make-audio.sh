#!/usr/bin/env bash
# Speaks the app's audio explanations with espeak-ng and encodes them with
# ffmpeg into assets/audio/ (AAC in MP4 for ".m4a", MP3 for ".mp3"). The outputs
# are committed; run this again after changing a text. Installs espeak-ng and
# ffmpeg when they are missing.
#
#   tools/make-audio.sh
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/packages.sh
missing=()
for package in "${audio_tool_packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    sudo=()
    ((EUID == 0)) || sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

out=assets/audio
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One explanation: the file name under assets/audio/ and the words spoken.
speak() {
    local name=$1 text=$2
    espeak-ng -v en-gb -s 150 -p 45 -w "$work/speech.wav" "$text"
    # Mono at 22.05 kHz keeps the files small; the bit-exact flags and the
    # stripped metadata make a run give the same bytes as the last one.
    local codec=(-c:a aac -b:a 48k)
    [[ "$name" == *.mp3 ]] && codec=(-c:a libmp3lame -b:a 48k)
    ffmpeg -loglevel error -y -i "$work/speech.wav" -ac 1 -ar 22050 "${codec[@]}" \
        -map_metadata -1 -fflags +bitexact -flags:a +bitexact "$out/$name"
    echo "wrote $out/$name"
}

# The home cards.
speak transport_eligibility.m4a \
    "This card shows your next appointment at the clinic: the day, the time and the place. \
Tap the place to see it on a map. \
If you need a lift to your appointment, call the clinic reception and ask about the clinic bus."

speak closing_gap_intro.m4a \
    "This card shows whether you are registered for Closing the Gap. \
Being registered can make some of your medicines cheaper and opens up extra health services. \
If you are not sure, ask the clinic staff. They can help you register."

speak next_of_kin_intro.m4a \
    "Your next of kin is the person we contact first if something happens to you. \
This is usually a close family member, or someone you trust. \
Please check that their name and phone number are up to date."

speak power_of_attorney_intro.m4a \
    "A power of attorney is the person you have chosen to make decisions for you \
if you cannot make them yourself. \
This card shows who that person is. If this changes, please let the clinic know."

# The health charts.
speak overall_chart.m4a \
    "This page shows your health charts. \
Each card shows your latest result on a dial, and a line chart shows how your results have changed over time. \
The colours on each dial run from the healthy range to the range where you should talk to your doctor."

speak bmi_chart.mp3 \
    "Body mass index, or B M I, compares your weight with your height. \
The dial shows your latest B M I, and the chart shows how it has changed over time. \
Keeping your B M I in the healthy range lowers your risk of heart disease and diabetes."

speak blood_glucose_chart.mp3 \
    "This chart shows your blood glucose, the amount of sugar in your blood. \
The dial shows your latest reading, and the line shows your readings over time. \
Keeping your blood sugar in range helps to protect your eyes, your kidneys and your heart."

speak waist_to_height_ratio_chart.m4a \
    "The waist to height ratio is your waist size divided by your height. \
It shows how much weight you carry around your middle. \
A lower ratio is healthier. As a rule, try to keep your waist to less than half your height."

speak total_cholesterol_chart.m4a \
    "This chart shows your total cholesterol, a kind of fat in your blood. \
Too much cholesterol can narrow your blood vessels and lead to a heart attack or a stroke. \
The dial shows your latest result, and the chart shows your results over time."

speak HbA1c_chart.m4a \
    "H b A 1 c shows your average blood sugar over the last two to three months. \
Your doctor uses it to check for diabetes, and to see how well it is controlled. \
You can show the chart in millimoles per mole or in percent."

speak ACR_chart.m4a \
    "A C R, the albumin to creatinine ratio, is a urine test that checks your kidneys. \
A high result can be an early sign of kidney damage. \
The dial shows your latest result, and the chart shows your results over time."

speak eGFR_chart.m4a \
    "E G F R shows how well your kidneys filter your blood. \
Higher numbers are better, so on this dial green is at the high end. \
If your E G F R is low, your doctor may want to check your kidneys more often."

speak systolic_diastolic_blood_pressure.mp3 \
    "This chart shows blood pressure. \
The top number, systolic, is the pressure when your heart beats. \
The bottom number, diastolic, is the pressure between beats. \
The bars here are sample data, not your own readings."

# The settings tabs.
speak update_table_intro.mp3 \
    "This table lists the updates to your medical record that the clinic has put in your pod. \
You can view an update, apply it to your record, or delete it. \
Nothing in your record changes until you apply an update."

speak security_key_intro.mp3 \
    "Your security key protects your health information: it locks and unlocks your files, \
so only you can read them. \
Type your key here. You can choose whether this computer remembers it. \
Keep your key safe, because it cannot be recovered if you lose it."

speak shared_table_intro.mp3 \
    "This page shows the files you have shared with other people, \
and the files other people have shared with you. \
For each file you can see who it is shared with, and what they are allowed to do."

speak permission_log_intro.mp3 \
    "The permission log records every time access to your files was given or taken away. \
Each entry shows the date, the file, who gave the permission, and who received it. \
You can search the log, and save it as a spreadsheet file."
