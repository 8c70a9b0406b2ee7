/*
 * Finds and updates prefix entries by a linear scan that compares whole keys, colon included, so
 * entries keep their order.
 */
#pragma once

#include "rdf_graph/graph.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace rdf::detail {

// Null when the key is absent. The pointer leads into ctx, so don't hold it while entries are
// added.
inline const URIRef *findEntry(const Context &ctx, std::string_view key) {
    const auto found = std::find_if(ctx.begin(), ctx.end(),
                                    [key](const auto &entry) { return entry.first == key; });
    return found == ctx.end() ? nullptr : &found->second;
}

// Replaces the entry's IRI in its place, or appends the entry.
inline void setEntry(Context &ctx, std::string_view key, const URIRef &iri) {
    for (auto &entry : ctx) {
        if (entry.first == key) {
            entry.second = iri;
            return;
        }
    }
    ctx.emplace_back(std::string(key), iri);
}

} // namespace rdf::detail
