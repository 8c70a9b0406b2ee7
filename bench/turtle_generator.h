#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The kinds of Turtle documents the benchmark reads.
enum class TurtleKind {
    // In the style of the app's files: prefixes, then subjects with several
    // predicates, object lists, strings with escapes and non-ASCII text, numbers,
    // booleans, language-tagged and typed literals.
    App,
    // Like the permission log: one statement per entry, a relative subject and a
    // long string of ";"-separated fields with addresses in it.
    Log,
    // Every IRI written in full in angle brackets, no prefixes.
    FullIri,
    // The three above in turns, with the rest of the syntax between them: SPARQL
    // directives, @base and relative IRIs, single-quoted and long strings, \u
    // escapes, escaped local names, decimals and doubles, comments.
    Mixed,
    // The mixed kind with many short statements between its records, most
    // with a language-tagged string (labels and notes in several languages,
    // a few shared, most distinct), the others numbers, booleans and links:
    // six short statements to a record of the mixed kind.
    Tagged,
};

// The kind's name on the command line and in the report ("app", "log", "iri", "mixed", "tagged").
std::string_view kindName(TurtleKind kind);

// A document of the kind of about targetBytes. The same seed gives the same text.
std::string generateTurtle(TurtleKind kind, std::size_t targetBytes, unsigned seed = 1);
