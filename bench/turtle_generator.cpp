/*
 * Builds synthetic Turtle text of a chosen kind and roughly a chosen size. generateTurtle writes
 * the header that the kind needs, then calls one record function per round, each appending whole
 * statements to the same string, until the size is reached. All chance comes from one Random
 * passed by reference, so a further run with equal arguments gives equal text. One draw more or
 * less in a record function therefore changes the random choices in everything after it. The round
 * number n, or a number derived from it, goes into the subjects.
 */
#include "turtle_generator.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <string_view>

namespace {

// A 64-bit xorshift generator whose whole state is one integer. Its output is repeatable and
// predictable, so it suits test data only.
class Random {
public:
    // The state must not be zero, since the shifts and XORs of next() would then yield zero for
    // ever. A 32-bit seed alters only the low half of the constant, so the high half stays
    // non-zero whatever the seed, 0 included.
    explicit Random(unsigned seed)
        : state_(0x9E3779B97F4A7C15ULL ^ seed) {}
    std::uint64_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return state_;
    }
    // Gives 0 to n - 1. n must not be 0, as the remainder would be undefined.
    std::size_t below(std::size_t n) { return std::size_t(next() % n); }
    // Takes one draw and returns a reference into the array, so the array has to outlive the use
    // of the result.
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
// The double quote is the only character here that needs an escape, and the only one diaryEntry
// handles. A food with a backslash or a line break would need the fuller loop of observation().
constexpr std::array<std::string_view, 10> foods = {
    "Porridge (oats, 40 g)", "Café au lait",        "Crème brûlée", "Wholemeal toast",
    "Kangaroo fillet",       "Bush tomato chutney", "Green tea 🍵",  "Müsli with yoghurt",
    "Fish & chips",          "Damper \"no butter\""};
// Raw text with quotes, backslashes, a line break and a tab, which observation() escapes while
// copying. Entries escaped here already would get their backslashes doubled.
constexpr std::array<std::string_view, 8> notes = {
    "Felt \"dizzy\" after lunch",     "Took the reading twice:\nfirst 6.1, then 5.9",
    "Walked 30 min #exercise",        "Forgot tablets; took them at 10:30",
    "Ate at Nan's place — big lunch", "C:\\Users\\patient\\notes.txt was attached",
    "Ngaya yaama — feeling good",     "Tab\there, then done"};
// taggedRecord prints these through data() with %s, which works because each view covers a whole
// string literal and so ends at its terminating zero. A view of part of a longer string would
// print too much.
constexpr std::array<std::string_view, 6> langs = {"en", "en-AU", "de", "fr", "ja", "es"};
// Copied into a quoted string without escaping, so no name may hold a double quote, a backslash or
// a line break.
constexpr std::array<std::string_view, 6> medicines = {"Metformin 500 mg", "Atorvastatin 20 mg",
                                                       "Perindopril 5 mg", "Aspirin 100 mg",
                                                       "Insulin glargine", "Salbutamol inhaler"};

// Writes a date from 2018 to 2024. The day stops at 28 so that it exists in every month, February
// included. With zone the text ends in Z, because xsd:dateTimeStamp requires a time zone and
// xsd:dateTime does not. The result has at most 20 characters and the terminating zero, which fits
// the callers' 40 bytes.
void timeStamp(Random &random, char *out, std::size_t size, bool zone) {
    std::snprintf(out, size, "20%02u-%02u-%02uT%02u:%02u:%02u%s", unsigned(18 + random.below(7)),
                  unsigned(1 + random.below(12)), unsigned(1 + random.below(28)),
                  unsigned(random.below(24)), unsigned(random.below(60)),
                  unsigned(random.below(60)), zone ? "Z" : "");
}

// Appends one subject whose predicates are joined by semicolons. Only the last line ends in a full
// stop, so a further predicate has to go before it.
void observation(std::string &out, Random &random, std::size_t n) {
    char stamp[40];
    char line[256];
    timeStamp(random, stamp, sizeof stamp, true);
    std::snprintf(line, sizeof line, "sh-data:BGO-%zu\n", n);
    out += line;
    out += "    a owl:NamedIndividual, sh-onto:BloodGlucoseObservation ;\n";
    // Two draws form one number from 3.0 to 14.9: draws of 2 and 7, for example, give 5.7.
    std::snprintf(line, sizeof line, "    sh-onto:value \"%u.%u\"^^xsd:float ;\n",
                  unsigned(3 + random.below(12)), unsigned(random.below(10)));
    out += line;
    out += "    sh-onto:type \"";
    out += random.pick(mealTypes);
    out += "\"^^xsd:string ;\n";
    out += "    sh-onto:note \"";
    // Works byte by byte. The UTF-8 bytes of non-ASCII characters are all above 127, so they match
    // none of the cases and pass through unchanged. A line break becomes a backslash and an n,
    // because a string in plain quotes may not span lines.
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
    // These numbers stand without quotes, so their form decides the datatype: 12 is an integer,
    // 71.4 a decimal and 3.25e-3 a double.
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
    // One to four foods, drawn independently, so an entry can name the same food twice. The comma
    // goes before each food but the first, which makes one object list under a single predicate.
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
    // The line break inside this comment is a real one in the output, which the triple quotes
    // permit.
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
    // The first # lies inside the angle brackets and belongs to the IRI. The one after the full
    // stop starts a comment that runs to the end of the line, so without the newline it would
    // swallow the next record.
    out += "#me> . # from the clinic's record\n";
}

// A permission-log entry as another party appends it and the pod's server
// rewrites the file: a relative subject, one string of ";"-separated fields.
void logEntry(std::string &out, Random &random, std::size_t n) {
    constexpr std::array<std::string_view, 6> people = {"nurse", "gp",     "physio",
                                                        "pharmacy", "clinic", "dietitian"};
    constexpr std::array<std::string_view, 5> files = {
        "medical/diary.ttl", "medical/blood-glucose.ttl", "personal/profile.ttl",
        "shared/care-plan.pdf", "medical/notes.ttl"};
    constexpr std::array<std::string_view, 4> actions = {"Read", "Write", "Append", "Control"};
    // These go into the quoted string as they stand, so the inner quotes already carry their
    // Turtle backslash.
    constexpr std::array<std::string_view, 4> details = {
        "seen at the desk", "asked for the \\\"care plan\\\"", "Ngaya yaama — shared with the clinic",
        "renewed for 30 days"};
    // Entries 72 minutes apart from 1 January 2022, 08:00.
    const std::size_t minutes = 8 * 60 + n * 72;
    // Twenty entries make a day and 28 days a month, so no invalid date arises. Entry 14 lies at
    // 480 + 1008 = 1488 minutes, which is day 1 at 00:48, written 20220102T004800. Entry 600 lies
    // on day 30 and is written 20220203T080000. At entry 6714, day 336, the months begin again at
    // January with the year unchanged.
    const std::size_t day = minutes / (24 * 60);
    char line[512];
    // File and action follow n, so their pairs repeat after 20 entries. The two people are drawn
    // separately and can be the same. In mixed text n % 4 is 1 here, which fixes the action at
    // Write.
    std::snprintf(line, sizeof line,
                  "<#e%zu> data:log \"2022%02zu%02zuT%02zu%02zu00;"
                  "https://pod.example.org/ava/solid-health/%s;"
                  "https://pod.example.org/ava/profile/card#me;%s;"
                  "https://pod.example.org/%s/profile/card#me;"
                  "https://pod.example.org/%s/profile/card#me;Entry %zu; %s\" .\n",
                  n, 1 + day / 28 % 12, 1 + day % 28, minutes / 60 % 24, minutes % 60,
                  files[n % files.size()].data(), actions[n % actions.size()].data(),
                  random.pick(people).data(), random.pick(people).data(), n,
                  random.pick(details).data());
    out += line;
}

// A record with every IRI in full, one statement per line.
void fullIriRecord(std::string &out, Random &random, std::size_t n) {
    const std::string subject = "<https://pod.example.org/patient" +
                                std::to_string(random.below(50)) +
                                "/solid-health/medical/observations.ttl#obs-" + std::to_string(n) +
                                "> ";
    // This text and the next stop inside an open angle bracket; each use adds the local name and
    // the closing bracket.
    const std::string onto = "<https://ontology.plovar.example.org/health/onto#";
    const std::string xsd = "^^<http://www.w3.org/2001/XMLSchema#";
    char stamp[40];
    timeStamp(random, stamp, sizeof stamp, false);
    out += subject + "<http://www.w3.org/1999/02/22-rdf-syntax-ns#type> " + onto +
           "Observation> .\n";
    out += subject + onto + "value> \"" + std::to_string(3 + random.below(12)) + "." +
           std::to_string(random.below(10)) + "\"" + xsd + "float> .\n";
    out += subject + onto + "unit> \"mmol/L\" .\n";
    out += subject + "<http://purl.org/dc/terms/created> \"" + stamp + "\"" + xsd + "dateTime> .\n";
    // The patient is drawn anew and need not be the one in the subject.
    out += subject + onto + "patient> <https://pod.example.org/patient" +
           std::to_string(random.below(50)) + "/profile/card#me> .\n";
    out += subject + "<http://www.w3.org/ns/prov#wasAttributedTo> <https://clinic.example.org/staff/" +
           std::to_string(random.below(40)) + "#me> .\n";
}

// The rest of the syntax: a relative subject resolved against the text's @base,
// single-quoted, long and escaped strings, escaped local names, decimals and
// doubles, a comment.
void syntaxRecord(std::string &out, Random &random, std::size_t n) {
    char line[512];
    std::snprintf(line, sizeof line,
                  "<medical/notes.ttl#note-%zu> a ex:Note ;\n"
                  "    ex:title 'Visit %zu' ;\n"
                  "    ex:body \"\"\"Seen by the \"clinic\" nurse.\n"
                  "Next visit in %zu weeks.\"\"\" ;\n"
                  "    ex:symbol \"\\u00e9t\\u00e9 \\U0001F375\" ;\n"
                  "    ex:tag ex:a\\(%zu\\), ex:x%%20y ;\n"
                  "    ex:score -%zu.25, %zu.5E3, .5 ;\n"
                  "    ex:seen <../profile/card#me> . # checked\n",
                  n, n, 1 + random.below(8), n, random.below(10), random.below(10));
    out += line;
}

// Short statements, most with a language tag: a distinct label per term,
// labels and notes that recur, and short statements of other kinds between them.
void taggedRecord(std::string &out, Random &random, std::size_t n) {
    constexpr std::array<std::string_view, 8> words = {
        "Blood glucose", "Blutzucker",       "Glycémie à jeun", "血糖値",
        "Azúcar en sangre", "Sugar level", "Morning reading", "Nurse's note"};
    constexpr std::array<std::string_view, 4> later = {"seen at the clinic", "all fine",
                                                       "asked again", "taken fasting"};
    char line[256];
    // Three consecutive n share a term: 18, 19 and 20 all give 6. Cases 0 to 2 thus fall on even
    // terms, 3 and 4 on odd ones, while the default case numbers its subject by n itself.
    const std::size_t term = n / 3;
    switch (n % 6) {
    case 0:
        std::snprintf(line, sizeof line, "ex:c%zu rdfs:label \"%s %zu\"@%s .\n", term,
                      random.pick(words).data(), term, random.pick(langs).data());
        break;
    case 1:
        std::snprintf(line, sizeof line, "ex:c%zu skos:altLabel \"%s\"@%s .\n", term,
                      random.pick(words).data(), random.pick(langs).data());
        break;
    case 2:
        std::snprintf(line, sizeof line, "ex:c%zu ex:n %zu ; ex:ok %s .\n", term,
                      random.below(1000), random.below(2) ? "true" : "false");
        break;
    case 3:
        std::snprintf(line, sizeof line, "ex:c%zu ex:note \"%s\"@%s, \"%s %zu\"@%s .\n", term,
                      random.pick(later).data(), random.pick(langs).data(),
                      random.pick(later).data(), n, random.pick(langs).data());
        break;
    case 4:
        // The + 1 includes the term itself, so term 3 links to one of 0 to 3.
        std::snprintf(line, sizeof line, "ex:c%zu ex:seeAlso ex:c%zu .\n", term,
                      random.below(term + 1));
        break;
    default:
        std::snprintf(line, sizeof line, "<#w%zu> ex:word \"%s\"@%s .\n", n,
                      random.pick(words).data(), random.pick(langs).data());
    }
    out += line;
}

// Gives on average three observations to one diary entry and one medication. The three share the
// count n, so each series has gaps: where BGO-7 exists, DIARY-7 does not.
void appRecord(std::string &out, Random &random, std::size_t n) {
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

// The app's, the log's and the full-IRI records in turns with the rest of the syntax.
void mixedRecord(std::string &out, Random &random, std::size_t n) {
    switch (n % 4) {
    case 0:
        appRecord(out, random, n);
        break;
    case 1:
        logEntry(out, random, n);
        break;
    case 2:
        fullIriRecord(out, random, n);
        break;
    default:
        syntaxRecord(out, random, n);
    }
}

// sh-onto and sh-onto1 differ by one letter in the path and are separate namespaces; diaryEntry
// uses both. A prefix that the app records use has to be declared here, ahead of the first record.
constexpr std::string_view appPrefixes =
    "@prefix sh-data: <https://plovar.example.org/health/data#> .\n"
    "@prefix sh-onto: <https://ontology.plovar.example.org/health/onto#> .\n"
    "@prefix sh-onto1: <https://ontology.plovar.example.org/health/ontu#> .\n"
    "@prefix xsd: <http://www.w3.org/2001/XMLSchema#> .\n"
    "@prefix owl: <http://www.w3.org/2002/07/owl#> .\n"
    "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
    "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
    "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
    "@prefix vcard: <http://www.w3.org/2006/vcard/ns#> .\n"
    "@prefix dcterms: <http://purl.org/dc/terms/> .\n\n";

// The header the first-run setup writes.
constexpr std::string_view logHeader =
    "@prefix : <#>.\n"
    "@prefix foaf: <http://xmlns.com/foaf/0.1/>.\n"
    "@prefix terms: <http://purl.org/dc/terms/>.\n"
    "@prefix logid: <https://plovar.example.org/predicates/logid#>.\n"
    "@prefix data: <https://plovar.example.org/predicates/data#>.\n"
    ":me\n"
    "    a foaf:PersonalProfileDocument;\n"
    "    terms:title \"Permissions Log\".\n";

} // namespace

std::string_view kindName(TurtleKind kind) {
    switch (kind) {
    case TurtleKind::App:
        return "app";
    case TurtleKind::Log:
        return "log";
    case TurtleKind::FullIri:
        return "iri";
    case TurtleKind::Mixed:
        return "mixed";
    case TurtleKind::Tagged:
        return "tagged";
    }
    // Reached only with a value outside the enumeration. The result is an empty view whose data()
    // is null.
    return {};
}

std::string generateTurtle(TurtleKind kind, std::size_t targetBytes, unsigned seed) {
    Random random(seed);
    std::string out;
    // The loop stops at the first record that reaches the target, so the text overshoots by less
    // than one record. The extra 4096 bytes take that up without a second allocation.
    out.reserve(targetBytes + 4096);
    switch (kind) {
    case TurtleKind::App:
        out += appPrefixes;
        break;
    case TurtleKind::Log:
        out += logHeader;
        break;
    case TurtleKind::FullIri:
        break;
    case TurtleKind::Mixed:
        out += appPrefixes;
        // The log records need data:, the syntax records ex:, and the relative subjects of both
        // the base. The SPARQL forms take no full stop, the @ form does.
        out += "PREFIX data: <https://plovar.example.org/predicates/data#>\n"
               "prefix ex: <https://example.org/mixed/terms#>\n"
               "@base <https://pod.example.org/patient/solid-health/> .\n\n";
        break;
    case TurtleKind::Tagged:
        out += appPrefixes;
        // As for the mixed kind, with skos: added for the altLabel statements of taggedRecord.
        out += "PREFIX data: <https://plovar.example.org/predicates/data#>\n"
               "prefix ex: <https://example.org/mixed/terms#>\n"
               "@prefix skos: <http://www.w3.org/2004/02/skos/core#> .\n"
               "@base <https://pod.example.org/patient/solid-health/> .\n\n";
        break;
    }
    // Each round appends at least one statement, so the loop ends. A target no larger than the
    // header gives the header alone, which for the full-IRI kind is an empty string.
    for (std::size_t n = 0; out.size() < targetBytes; ++n) {
        switch (kind) {
        case TurtleKind::App:
            appRecord(out, random, n);
            break;
        case TurtleKind::Log:
            logEntry(out, random, n);
            break;
        case TurtleKind::FullIri:
            fullIriRecord(out, random, n);
            break;
        case TurtleKind::Mixed:
            mixedRecord(out, random, n);
            break;
        case TurtleKind::Tagged:
            // Rounds 0, 7 and 14 give mixed records 0, 1 and 2, so the mixed kinds keep their
            // turns. As 6 and 7 share no factor, these rounds displace each of the six short forms
            // once in 42 rounds.
            if (n % 7 == 0)
                mixedRecord(out, random, n / 7);
            else
                taggedRecord(out, random, n);
        }
    }
    return out;
}
