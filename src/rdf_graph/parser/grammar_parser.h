#pragma once

#include "../src/triple_set.h"

#include "rdf_graph/graph.h"

#include <string>
#include <string_view>

namespace rdf::turtle {

struct ReadResult {
    Context ctx; // the context with the text's declarations applied
    bool usedTypeKeyword = false;
};

// Reads a Turtle text, appending its triples to `triples` (each once). IRIs stay
// as written, except that those after an @base or BASE directive are resolved
// against it (base is where a relative directive resolves against). Throws
// ParseError; triples appended before the error stay, for the caller to remove.
ReadResult read(std::string_view text, const Context &ctx, std::string_view base,
                detail::TripleSet &triples, ParseOptions options);

// Checks the text against the grammar alone, which also takes blank nodes and
// collections (up to a bounded depth of nesting). Throws ParseError.
void checkSyntax(std::string_view text);

} // namespace rdf::turtle
