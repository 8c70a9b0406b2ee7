#include "triple_set.h"

#include "node.h"

#include "rdf_graph/error.h"

#include <limits>

namespace rdf::detail {
namespace {
constexpr std::size_t maxTriples = std::numeric_limits<std::uint32_t>::max() - 1;
}

// At most three quarters full; the hash bits in the slots keep long probes cheap.
void TripleSet::reserveIndex(std::size_t count) {
    if (count * 4 <= index_.size() * 3)
        return;
    std::size_t size = index_.empty() ? 64 : index_.size();
    while (count * 4 > size * 3)
        size *= 2;
    std::vector<TripleSlot> old(size, TripleSlot{0, 0});
    old.swap(index_);
    for (const TripleSlot &slot : old) {
        if (slot.position)
            place(slot);
    }
}

void TripleSet::place(TripleSlot slot) {
    const std::size_t mask = index_.size() - 1;
    std::size_t i = slot.hash & mask;
    while (index_[i].position)
        i = (i + 1) & mask;
    index_[i] = slot;
}

bool TripleSet::insert(Triple &&triple) {
    if (triples_.size() >= maxTriples)
        throw Error("too many triples");
    reserveIndex(triples_.size() + 1);
    const auto hash = std::uint32_t(tripleHash(triple));
    const std::size_t mask = index_.size() - 1;
    std::size_t i = hash & mask;
    for (; index_[i].position; i = (i + 1) & mask) {
        if (index_[i].hash == hash && triples_[index_[i].position - 1] == triple)
            return false;
    }
    triples_.push_back(std::move(triple));
    index_[i] = TripleSlot{std::uint32_t(triples_.size()), hash};
    return true;
}

bool TripleSet::contains(const Triple &triple) const {
    if (index_.empty())
        return false;
    const auto hash = std::uint32_t(tripleHash(triple));
    const std::size_t mask = index_.size() - 1;
    for (std::size_t i = hash & mask; index_[i].position; i = (i + 1) & mask) {
        if (index_[i].hash == hash && triples_[index_[i].position - 1] == triple)
            return true;
    }
    return false;
}

void TripleSet::dedupe(std::size_t from) {
    std::vector<Triple> added(std::make_move_iterator(triples_.begin() + std::ptrdiff_t(from)),
                              std::make_move_iterator(triples_.end()));
    truncate(from);
    for (Triple &triple : added)
        insert(std::move(triple));
}

void TripleSet::truncate(std::size_t from) {
    if (from >= triples_.size())
        return;
    triples_.erase(triples_.begin() + std::ptrdiff_t(from), triples_.end());
    std::vector<TripleSlot>(index_.size(), TripleSlot{0, 0}).swap(index_);
    for (std::size_t i = 0; i < triples_.size(); ++i)
        place(TripleSlot{std::uint32_t(i + 1), std::uint32_t(tripleHash(triples_[i]))});
}

} // namespace rdf::detail
