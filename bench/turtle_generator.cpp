#include "turtle_generator.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <string_view>

namespace {

class Random {
public:
    explicit Random(unsigned seed)
        : state_(0x9E3779B97F4A7C15ULL ^ seed) {}
    std::uint64_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return state_;
    }
    std::size_t below(std::size_t n) { return std::size_t(next() % n); }
    template<typename T, std::size_t N>
    const T &pick(const std::array<T, N> &items) {
        return items[below(N)];
    }

private:
    std::uint64_t state_;
};

constexpr std::array<std::string_view, 8> mealTypes = {
    "pre-breakfast", "post-breakfast", "pre-lunch", "post-lunch",
    "pre-dinner",    "post-dinner",    "bedtime",   "fasting"};
constexpr std::array<std::string_view, 10> foods = {
    "Porridge (oats, 40 g)", "Café au lait",        "Crème brûlée", "Wholemeal toast",
    "Kangaroo fillet",       "Bush tomato chutney", "Green tea 🍵",  "Müsli with yoghurt",
    "Fish & chips",          "Damper \"no butter\""};
constexpr std::array<std::string_view, 8> notes = {
    "Felt \"dizzy\" after lunch",     "Took the reading twice:\nfirst 6.1, then 5.9",
    "Walked 30 min #exercise",        "Forgot tablets; took them at 10:30",
    "Ate at Nan's place — big lunch", "C:\\Users\\patient\\notes.txt was attached",
    "Ngaya yaama — feeling good",     "Tab\there, then done"};
constexpr std::array<std::string_view, 6> langs = {"en", "en-AU", "de", "fr", "ja", "es"};
constexpr std::array<std::string_view, 6> medicines = {"Metformin 500 mg", "Atorvastatin 20 mg",
                                                       "Perindopril 5 mg", "Aspirin 100 mg",
                                                       "Insulin glargine", "Salbutamol inhaler"};

void timeStamp(Random &random, char *out, std::size_t size, bool zone) {
    std::snprintf(out, size, "20%02u-%02u-%02uT%02u:%02u:%02u%s", unsigned(18 + random.below(7)),
                  unsigned(1 + random.below(12)), unsigned(1 + random.below(28)),
                  unsigned(random.below(24)), unsigned(random.below(60)),
                  unsigned(random.below(60)), zone ? "Z" : "");
}

void observation(std::string &out, Random &random, std::size_t n) {
    char stamp[40];
    char line[256];
    timeStamp(random, stamp, sizeof stamp, true);
    std::snprintf(line, sizeof line, "sh-data:BGO-%zu\n", n);
    out += line;
    out += "    a owl:NamedIndividual, sh-onto:BloodGlucoseObservation ;\n";
    std::snprintf(line, sizeof line, "    sh-onto:value \"%u.%u\"^^xsd:float ;\n",
                  unsigned(3 + random.below(12)), unsigned(random.below(10)));
    out += line;
    out += "    sh-onto:type \"";
    out += random.pick(mealTypes);
    out += "\"^^xsd:string ;\n";
    out += "    sh-onto:note \"";
    for (char c : random.pick(notes)) {
        if (c == '"' || c == '\\')
            out += '\\', out += c;
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else
            out += c;
    }
    out += "\"@";
    out += random.pick(langs);
    out += " ;\n";
    std::snprintf(
        line, sizeof line,
        "    sh-onto:count %u ;\n    sh-onto:weight %u.%u ;\n    sh-onto:ratio %u.%ue-3 ;\n",
        unsigned(random.below(20)), unsigned(50 + random.below(70)), unsigned(random.below(10)),
        unsigned(random.below(9) + 1), unsigned(random.below(100)));
    out += line;
    out += random.below(2) ? "    sh-onto:fasting true ;\n" : "    sh-onto:fasting false ;\n";
    std::snprintf(line, sizeof line, "    sh-onto:recordedAt \"%s\"^^xsd:dateTimeStamp ;\n", stamp);
    out += line;
    std::snprintf(line, sizeof line,
                  "    sh-onto:patient <https://pod.example.org/patient%zu/profile/card#me> .\n",
                  random.below(50));
    out += line;
}

void diaryEntry(std::string &out, Random &random, std::size_t n) {
    char stamp[40];
    char line[256];
    timeStamp(random, stamp, sizeof stamp, false);
    std::snprintf(line, sizeof line, "sh-data:DIARY-%zu\n", n);
    out += line;
    out += "    a owl:NamedIndividual, sh-onto:FoodIntake ;\n";
    out += "    sh-onto1:food ";
    const std::size_t items = 1 + random.below(4);
    for (std::size_t i = 0; i < items; ++i) {
        if (i)
            out += ", ";
        out += '"';
        for (char c : random.pick(foods)) {
            if (c == '"')
                out += "\\\"";
            else
                out += c;
        }
        out += "\"^^xsd:string";
    }
    out += " ;\n";
    std::snprintf(line, sizeof line,
                  "    sh-onto1:servings %u ;\n    dcterms:created \"%s\"^^xsd:dateTime ;\n",
                  unsigned(1 + random.below(5)), stamp);
    out += line;
    out += "    rdfs:comment '''Entered on the tablet.\nChecked by the clinic''' ;\n";
    out += "    foaf:maker <https://pod.example.org/patient/profile/card#me> .\n";
}

void medication(std::string &out, Random &random, std::size_t n) {
    char line[256];
    std::snprintf(line, sizeof line, "sh-data:MED-%zu a sh-onto:Medication ;\n", n);
    out += line;
    out += "    vcard:note \"";
    out += random.pick(medicines);
    out += "\" ;\n";
    std::snprintf(line, sizeof line,
                  "    sh-onto:dose %u ; sh-onto:perDay %u ; sh-onto:active %s ;\n",
                  unsigned(1 + random.below(4)), unsigned(1 + random.below(3)),
                  random.below(2) ? "true" : "false");
    out += line;
    out += "    sh-onto:prescriber <https://clinic.example.org/staff/";
    out += std::to_string(random.below(40));
    out += "#me> . # from the clinic's record\n";
}

} // namespace

std::string generateTurtle(std::size_t targetBytes, unsigned seed) {
    Random random(seed);
    std::string out;
    out.reserve(targetBytes + 4096);
    out += "@prefix sh-data: <https://plovar.example.org/health/data#> .\n"
           "@prefix sh-onto: <https://ontology.plovar.example.org/health/onto#> .\n"
           "@prefix sh-onto1: <https://ontology.plovar.example.org/health/ontu#> .\n"
           "@prefix xsd: <http://www.w3.org/2001/XMLSchema#> .\n"
           "@prefix owl: <http://www.w3.org/2002/07/owl#> .\n"
           "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
           "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
           "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
           "@prefix vcard: <http://www.w3.org/2006/vcard/ns#> .\n"
           "@prefix dcterms: <http://purl.org/dc/terms/> .\n\n";
    for (std::size_t n = 0; out.size() < targetBytes; ++n) {
        switch (random.below(5)) {
        case 0:
        case 1:
        case 2:
            observation(out, random, n);
            break;
        case 3:
            diaryEntry(out, random, n);
            break;
        default:
            medication(out, random, n);
        }
    }
    return out;
}
