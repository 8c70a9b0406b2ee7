#pragma once

#include "rdf_graph/graph.h"
#include "rdf_graph/triple.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace rdf::detail {

// The graph's ordered set of triples: a vector in insertion order and an
// open-addressing index over its first `indexed` triples, whose slots keep the
// low half of each triple's hash so that most other triples are passed over
// without being read. The index catches up when a triple is inserted; a parse
// appends its triples unindexed and removes their duplicates by sorting.
class TripleSet {
public:
    TripleSet(std::vector<Triple> &triples, std::vector<TripleSlot> &index, std::size_t &indexed)
        : triples_(triples)
        , index_(index)
        , indexed_(indexed) {}

    // Appends the triple unless an equal one is present; true when appended.
    bool insert(Triple &&triple);
    // Appends without looking for an equal triple; dedupe() must follow.
    void append(Triple &&triple) { triples_.push_back(std::move(triple)); }
    // Drops every triple from position `from` on that equals an earlier one.
    void dedupe(std::size_t from);
    // Drops every triple from position `from` on.
    void truncate(std::size_t from);
    std::size_t size() const noexcept { return triples_.size(); }
    // For changes that dedupe() follows.
    std::vector<Triple> &items() noexcept { return triples_; }

private:
    void indexUpTo(std::size_t count);
    bool indexed(const Triple &triple, std::uint32_t hash) const;
    void place(TripleSlot slot);

    std::vector<Triple> &triples_;
    std::vector<TripleSlot> &index_;
    std::size_t &indexed_;
};

} // namespace rdf::detail
