#pragma once

#include "rdf_graph/triple.h"

#include <cstdint>
#include <vector>

namespace rdf::detail {

// The triples in subject blocks: subjects in order of first appearance, within
// each its predicates in order of first appearance, within each its objects in
// triple order.
struct Grouping {
    std::vector<std::uint32_t> order;       // positions of the triples, grouped
    std::vector<std::uint32_t> runEnds;     // end in `order` of each predicate run
    std::vector<std::uint32_t> subjectEnds; // end in `runEnds` of each subject's runs
};

Grouping groupTriples(const std::vector<Triple> &triples);

} // namespace rdf::detail
