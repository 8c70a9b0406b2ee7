# The Debian packages the project installs, in one place: scripts/install-deps.sh
# installs them and scripts/test.sh checks with them that a fresh machine would
# have everything the build used. Sourced, not run.

# Building and running the app.
app_packages=(
    cmake ninja-build g++ mold pkg-config curl ca-certificates
    qt6-base-dev qt6-charts-dev libqt6opengl6-dev qt6-svg-dev qt6-multimedia-dev qt6-pdf-dev
    qt6-qpa-plugins qtkeychain-qt6-dev tao-pegtl-dev libssl-dev
    fonts-dejavu-core xdg-utils
    # The media backend plays the audio explanations through GStreamer, whose
    # plugins load at run time: playbin and the sinks (base), the MP4 demuxer
    # and the MP3 decoder (good), the AAC decoder (libav).
    gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-libav
)

# Node.js and npm come from Debian's nodejs and npm packages unless the machine
# has them already (NodeSource's nodejs carries its own npm).
node_packages=(nodejs npm)

# Running the tests: the keyring in a private D-Bus session, a real X display
# for the screenshots, the fuzzing toolchain and the reference Turtle reader.
test_packages=(
    gnome-keyring dbus dbus-bin xvfb xauth clang libclang-rt-14-dev llvm serdi
)

# The programs the scripts and tests start.
test_commands="mold node npm serdi curl dbus-run-session dbus-send gnome-keyring-daemon Xvfb xvfb-run xauth"

# Only tools/make-audio.sh uses these: it speaks the audio explanations and
# encodes them to the files under assets/audio/.
audio_tool_packages=(espeak-ng ffmpeg)
