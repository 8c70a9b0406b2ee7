#include "triple_set.h"

#include "node.h"

#include "rdf_graph/error.h"

#include <limits>

namespace rdf::detail {
namespace {
constexpr std::size_t maxTriples = std::numeric_limits<std::uint32_t>::max() - 1;
}

void TripleSet::reserveIndex(std::size_t count) {
    if (count * 10 <= index_.size() * 7)
        return;
    std::size_t size = index_.empty() ? 64 : index_.size();
    while (count * 10 > size * 7)
        size *= 2;
    std::vector<std::uint32_t> old(size, 0);
    old.swap(index_);
    for (std::uint32_t slotValue : old) {
        if (slotValue)
            place(tripleHash(triples_[slotValue - 1]), slotValue);
    }
}

void TripleSet::place(std::size_t hash, std::uint32_t slotValue) {
    const std::size_t mask = index_.size() - 1;
    std::size_t i = hash & mask;
    while (index_[i])
        i = (i + 1) & mask;
    index_[i] = slotValue;
}

bool TripleSet::insert(Triple &&triple) {
    if (triples_.size() >= maxTriples)
        throw Error("too many triples");
    reserveIndex(triples_.size() + 1);
    const std::size_t hash = tripleHash(triple);
    const std::size_t mask = index_.size() - 1;
    std::size_t i = hash & mask;
    for (; index_[i]; i = (i + 1) & mask) {
        if (triples_[index_[i] - 1] == triple)
            return false;
    }
    triples_.push_back(std::move(triple));
    index_[i] = std::uint32_t(triples_.size());
    return true;
}

bool TripleSet::contains(const Triple &triple) const {
    if (index_.empty())
        return false;
    const std::size_t mask = index_.size() - 1;
    for (std::size_t i = tripleHash(triple) & mask; index_[i]; i = (i + 1) & mask) {
        if (triples_[index_[i] - 1] == triple)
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
    std::vector<std::uint32_t>(index_.size(), 0).swap(index_);
    for (std::size_t i = 0; i < triples_.size(); ++i)
        place(tripleHash(triples_[i]), std::uint32_t(i + 1));
}

} // namespace rdf::detail
