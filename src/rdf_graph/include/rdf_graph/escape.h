#pragma once

#include <string>
#include <string_view>

namespace rdf {

// The text for the inside of a double-quoted Turtle or SPARQL string: \" \\ \n \r \t,
// and \uXXXX for the other control characters (U+0000 to U+001F and U+007F).
std::string escapeString(std::string_view text);
// The same, appended to out.
void appendEscapedString(std::string &out, std::string_view text);

// The text for the inside of <...>: the IRI as it stands. Throws rdf::Error when
// it holds a character that an IRI reference cannot hold (controls, space,
// <>"{}|^`\), which no escape can carry either: the reader would refuse it.
std::string checkedIri(std::string_view iri);
// The same, appended to out; out is unchanged when it throws.
void appendCheckedIri(std::string &out, std::string_view iri);

// True when text can stand unescaped after "prefix:" and reads back unchanged.
bool isLocalName(std::string_view text);

} // namespace rdf
