/*
 * Maps grammar rules to the texts reported when they fail, at compile time and by rule type, and
 * adds plain constants for errors that have no rule. The control in actions.h reads the map
 * through the errors struct.
 */
#pragma once

// The messages of the Turtle reader: one per rule that must match where it stands
// (must<> and raise<> in grammar.h), and the reader's own.

#include "grammar.h"

#include <string_view>

namespace rdf::turtle {

// The null default marks a rule without a message. must_if refuses to compile a raise for such a
// rule, so a new must<> needs an entry here.
template<typename Rule>
inline constexpr const char *error_message = nullptr;

// clang-format off
template<> inline constexpr auto error_message<eof> = "end of input expected";
template<> inline constexpr auto error_message<statement_end> = "expected \".\" at the end of the statement";
template<> inline constexpr auto error_message<directive_end> = "expected \".\" at the end of the directive";
template<> inline constexpr auto error_message<declared_prefix> = "expected a prefix name ending in \":\"";
template<> inline constexpr auto error_message<IRIREF> = "expected an IRI in angle brackets";
template<> inline constexpr auto error_message<predicateObjectList> = "expected a predicate";
template<> inline constexpr auto error_message<objectList> = "expected an object";
// The lookup goes by the exact rule type, so object needs its own entry although the words match
// those of objectList.
template<> inline constexpr auto error_message<object> = "expected an object";
// The text belongs to the rule, not to the place: a must<iri> anywhere else would also speak of a
// datatype.
template<> inline constexpr auto error_message<iri> = "expected a datatype IRI after \"^^\"";
template<> inline constexpr auto error_message<language> = "expected a language tag after \"@\"";
template<> inline constexpr auto error_message<language_subtag> = "expected a language subtag after \"-\"";
template<> inline constexpr auto error_message<collection_close> = "expected \")\" at the end of the collection";
template<> inline constexpr auto error_message<property_list_close> = "expected \"]\" at the end of the property list";
template<> inline constexpr auto error_message<invalid_escape> = "invalid escape sequence";
template<> inline constexpr auto error_message<line_break_in_string> = "line break in a single-line string";
// This message and the next go to ReaderState::unterminated through unterminated_control in
// actions.h.
template<> inline constexpr auto error_message<unterminated_string> = "unterminated string";
template<> inline constexpr auto error_message<unterminated_iri> = "unterminated IRI";
template<> inline constexpr auto error_message<invalid_iri_character> = "character not allowed in an IRI";
// clang-format on

struct errors {
    // must_if finds the texts by this member name. Without the flag below it would make each rule
    // that has a message raise on any failure, so an IRIREF tried where a prefixed name stands
    // would end the parse.
    template<typename Rule>
    static constexpr auto message = error_message<Rule>;
    // Only must<> and raise<> raise; a rule that fails elsewhere just fails.
    template<typename Rule>
    static constexpr bool raise_on_failure = false;
};

inline constexpr std::string_view invalidUtf8 = "invalid UTF-8";
// Concerns the value, not the form: \U00110000 has the right number of digits but lies above
// U+10FFFF.
inline constexpr std::string_view invalidCodePoint = "escape sequence of an invalid code point";
inline constexpr std::string_view escapeNotInIri =
    "escape sequence of a character not allowed in an IRI";
inline constexpr std::string_view languageTagTooLong = "language tag too long";
inline constexpr std::string_view blankNodes = "blank nodes are not supported";
inline constexpr std::string_view collections = "collections are not supported";
inline constexpr std::string_view nestedTooDeeply = "blank nodes or collections nested too deeply";
// Ends inside an open parenthesis, so the cause and the closing one have to follow.
inline constexpr std::string_view undefinedBase = "Base is not defined yet. (caused by ";
// The first half of a message; the name goes between it and the next constant, as in "Namespace ex
// is used but not defined."
inline constexpr std::string_view undefinedNamespace = "Namespace ";
inline constexpr std::string_view undefinedNamespaceEnd = " is used but not defined. (caused by ";

} // namespace rdf::turtle
