#pragma once

#include <cstddef>
#include <string>

// A Turtle document in the style of the app's files: prefixes, then subjects with
// several predicates, object lists, strings with escapes and non-ASCII text,
// numbers, booleans, language-tagged and typed literals. The same seed gives the
// same text.
std::string generateTurtle(std::size_t targetBytes, unsigned seed = 1);
