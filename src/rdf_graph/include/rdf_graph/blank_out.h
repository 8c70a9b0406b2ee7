#pragma once

#include <string>
#include <string_view>

namespace rdf {

// For readers that look at a Turtle text line by line rather than through a
// graph: the text with every byte of what Graph::parseTurtle leaves out when it
// skips blank-node statements turned into a blank. Those are blank-node property
// lists ([ ... ]) and collections (( ... )) wherever they stand, blank nodes
// (_:label, []) as objects, and whole statements whose subject is a blank node
// or a collection. Line breaks stay, so every line keeps its place. Throws
// ParseError for a text that is not Turtle by the grammar alone.
std::string blankOutBlankNodes(std::string_view text);

} // namespace rdf
