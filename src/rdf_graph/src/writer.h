#pragma once

#include "rdf_graph/term.h"

#include <string>
#include <string_view>

namespace rdf::detail {

// The Turtle form of a literal; xsdBound and owlBound tell whether "xsd:" and "owl:"
// stand for their namespaces in the document (else the datatype is written in full).
std::string literalTurtle(const Literal &literal, bool xsdBound, bool owlBound);

} // namespace rdf::detail
