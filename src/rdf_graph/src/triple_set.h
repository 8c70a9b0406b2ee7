#pragma once

#include "rdf_graph/triple.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace rdf::detail {

// The graph's ordered set of triples: a vector in insertion order and an
// open-addressing index of positions (slot value = position + 1, 0 = empty).
class TripleSet {
public:
    TripleSet(std::vector<Triple> &triples, std::vector<std::uint32_t> &index)
        : triples_(triples)
        , index_(index) {}

    // Appends the triple unless an equal one is present; true when appended.
    bool insert(Triple &&triple);
    // Appends without looking for an equal triple; dedupe() must follow.
    void append(Triple &&triple) { triples_.push_back(std::move(triple)); }
    // Drops every triple from position `from` on that equals an earlier one, and
    // rebuilds the index.
    void dedupe(std::size_t from);
    // Drops every triple from position `from` on.
    void truncate(std::size_t from);
    bool contains(const Triple &triple) const;
    std::size_t size() const noexcept { return triples_.size(); }
    // For changes that dedupe() follows.
    std::vector<Triple> &items() noexcept { return triples_; }

private:
    void reserveIndex(std::size_t count);
    void place(std::size_t hash, std::uint32_t slotValue);

    std::vector<Triple> &triples_;
    std::vector<std::uint32_t> &index_;
};

} // namespace rdf::detail
