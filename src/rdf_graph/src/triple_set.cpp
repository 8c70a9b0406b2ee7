/*
 * Keeps a vector of triples free of duplicates in insertion order, with a hash index that may lag
 * behind it. A single insert brings the index up to date, probes it and then appends. A bulk load
 * appends first and calls dedupe afterwards, which probes the index for the older triples and
 * sorts hashes to find repeats among the new ones. Truncating into the indexed part empties the
 * index, and a later insert builds it again.
 */
#include "triple_set.h"

#include "huge_pages.h"
#include "node.h"

#include "rdf_graph/error.h"

#include <algorithm>
#include <bit>
#include <limits>

namespace rdf::detail {
namespace {

// Index slots store position + 1 in 32 bits, with 0 for an empty slot, so the highest position
// must still fit after the increment.
constexpr std::size_t maxTriples = std::numeric_limits<std::uint32_t>::max() - 1;

std::uint32_t hashOf(const Triple &triple) {
    return std::uint32_t(tripleHash(triple));
}

// Stable LSD radix sort of (hash << 32 | position) keys by their hash.
void sortByHash(std::vector<std::uint64_t> &keys) {
    std::vector<std::uint64_t> scratch = adviseAndFill(keys.size(), std::uint64_t(0));
    // Four passes take the hash bytes from the lowest up. The position needs no pass: stability
    // leaves equal hashes in the order they came in.
    for (unsigned shift = 32; shift < 64; shift += 8) {
        // Counts are stored one place up, so that after the running sum counts[d] is where the
        // keys with byte d start: two keys of byte 0 and three of byte 1 put byte 2 at 5.
        std::size_t counts[257] = {};
        for (std::uint64_t key : keys)
            ++counts[((key >> shift) & 0xFF) + 1];
        for (std::size_t i = 1; i < 257; ++i)
            counts[i] += counts[i - 1];
        for (std::uint64_t key : keys)
            scratch[counts[(key >> shift) & 0xFF]++] = key;
        keys.swap(scratch);
    }
}

} // namespace

// Linear probing. The mask needs a power-of-two size, and the loop ends only because the load
// limit in indexUpTo leaves empty slots.
void TripleSet::place(TripleSlot slot) {
    const std::size_t mask = index_.size() - 1;
    std::size_t i = slot.hash & mask;
    while (index_[i].position)
        i = (i + 1) & mask;
    index_[i] = slot;
}

// Brings the index over the first `count` triples, at most three quarters full.
void TripleSet::indexUpTo(std::size_t count) {
    if (count <= indexed_)
        return;
    // With 64 slots, 48 triples still fit (192 against 192); the 49th doubles the size to 128.
    if (count * 4 > index_.size() * 3) {
        std::size_t size = index_.empty() ? 64 : index_.size();
        while (count * 4 > size * 3)
            size *= 2;
        std::vector<TripleSlot> old(size, TripleSlot{0, 0});
        old.swap(index_);
        // The stored hashes are enough to place the old slots again, so no triple is read.
        for (const TripleSlot &slot : old) {
            if (slot.position)
                place(slot);
        }
    }
    for (; indexed_ < count; ++indexed_)
        place(TripleSlot{std::uint32_t(indexed_ + 1), hashOf(triples_[indexed_])});
}

bool TripleSet::indexed(const Triple &triple, std::uint32_t hash) const {
    if (index_.empty())
        return false;
    const std::size_t mask = index_.size() - 1;
    for (std::size_t i = hash & mask; index_[i].position; i = (i + 1) & mask) {
        if (index_[i].hash == hash && triples_[index_[i].position - 1] == triple)
            return true;
    }
    return false;
}

bool TripleSet::insert(Triple &&triple) {
    if (triples_.size() >= maxTriples)
        throw Error("too many triples");
    indexUpTo(triples_.size());
    const std::uint32_t hash = hashOf(triple);
    if (indexed(triple, hash))
        return false;
    triples_.push_back(std::move(triple));
    indexUpTo(triples_.size());
    return true;
}

void TripleSet::dedupe(std::size_t from) {
    const std::size_t count = triples_.size() - from;
    if (count == 0)
        return;
    if (triples_.size() >= maxTriples)
        throw Error("too many triples");
    std::vector<bool> duplicate(count, false);

    // Against the triples that were there before.
    if (from > 0) {
        // The index must not reach past `from` here: a new triple already in it would find itself
        // and be dropped.
        indexUpTo(from);
        for (std::size_t i = 0; i < count; ++i) {
            const Triple &triple = triples_[from + i];
            duplicate[i] = indexed(triple, hashOf(triple));
        }
    }

    // Among the new ones. Few texts state a triple twice, so a first look
    // spends a few bits per triple: two bit maps mark the hash buckets met
    // once and those met again, and only the triples of a bucket met again
    // are candidates. Equal triples have equal hashes and stand together once
    // the candidates are sorted; the first in text order stays.
    {
        const std::size_t bits = std::bit_ceil(std::max<std::size_t>(count * 8, 64));
        std::vector<std::uint64_t> once(bits / 64, 0);
        std::vector<std::uint64_t> again(bits / 64, 0);
        const std::size_t mask = bits - 1;
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t bucket = hashOf(triples_[from + i]) & mask;
            const std::uint64_t bit = std::uint64_t(1) << (bucket & 63);
            std::uint64_t &seen = once[bucket >> 6];
            if (seen & bit)
                again[bucket >> 6] |= bit;
            seen |= bit;
        }
        std::vector<std::uint64_t>().swap(once);
        std::vector<std::uint64_t> keys;
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint32_t hash = hashOf(triples_[from + i]);
            const std::size_t bucket = hash & mask;
            if (again[bucket >> 6] & (std::uint64_t(1) << (bucket & 63)))
                keys.push_back(std::uint64_t(hash) << 32 | i);
        }
        std::vector<std::uint64_t>().swap(again);
        sortByHash(keys);
        for (std::size_t run = 0; run < keys.size();) {
            std::size_t end = run + 1;
            while (end < keys.size() && keys[end] >> 32 == keys[run] >> 32)
                ++end;
            for (std::size_t k = run + 1; k < end; ++k) {
                const std::size_t i = keys[k] & 0xFFFFFFFF;
                // Different triples can share a hash, so the triples themselves are compared.
                // Skipping marked ones loses nothing, since a triple equal to a marked one also
                // equals the kept one before it or was itself marked against the index.
                for (std::size_t j = run; j < k && !duplicate[i]; ++j) {
                    const std::size_t earlier = keys[j] & 0xFFFFFFFF;
                    duplicate[i] =
                        !duplicate[earlier] && triples_[from + earlier] == triples_[from + i];
                }
            }
            run = end;
        }
    }

    std::size_t kept = from;
    for (std::size_t i = 0; i < count; ++i) {
        if (duplicate[i])
            continue;
        // Until the first duplicate both positions are the same, and a triple must not be moved
        // onto itself.
        if (kept != from + i)
            triples_[kept] = std::move(triples_[from + i]);
        ++kept;
    }
    triples_.erase(triples_.begin() + std::ptrdiff_t(kept), triples_.end());
}

void TripleSet::truncate(std::size_t from) {
    if (from >= triples_.size())
        return;
    triples_.erase(triples_.begin() + std::ptrdiff_t(from), triples_.end());
    if (indexed_ > from) {
        // Clearing single slots would cut the probe chains that run across them, so the whole
        // index is emptied at its present size.
        std::vector<TripleSlot>(index_.size(), TripleSlot{0, 0}).swap(index_);
        indexed_ = 0;
    }
}

} // namespace rdf::detail
