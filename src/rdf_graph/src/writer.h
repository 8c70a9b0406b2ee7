#pragma once

#include "rdf_graph/term.h"

#include <string>
#include <string_view>

namespace rdf::detail {

void appendEscapedString(std::string &out, std::string_view text);
// Throws rdf::Error for a character that no Turtle IRI can hold.
void appendCheckedIri(std::string &out, std::string_view iri);

// The Turtle form of a literal; xsdBound and owlBound tell whether "xsd:" and "owl:"
// stand for their namespaces in the document (else the datatype is written in full).
std::string literalTurtle(const Literal &literal, bool xsdBound, bool owlBound);

} // namespace rdf::detail
