/*
 * Orders triples by subject and then by predicate without moving them, by sorting their positions.
 * SubjectNumbers gives each distinct subject a number and PredicateRanks does the same for the
 * predicates within one subject. Those numbers are the keys of two counting sorts, whose running
 * totals also yield the run and subject ends. Both sorts are stable, which keeps objects in triple
 * order.
 */
#include "grouping.h"

#include "node.h"

#include <algorithm>
#include <unordered_map>

namespace rdf::detail {
namespace {

// Numbers distinct subjects in order of first appearance.
class SubjectNumbers {
public:
    // The size stays a power of two, since probing masks the hash instead of dividing. For 100
    // expected subjects it goes 64, 128, 256.
    explicit SubjectNumbers(std::size_t expected) {
        std::size_t size = 64;
        while (size < expected * 2)
            size *= 2;
        slots_.resize(size);
    }

    std::uint32_t numberOf(const Node *node) {
        // Stays at most 70% full, so a probe always meets a free slot and ends. A table of 64
        // slots grows on the next call once it holds 44 subjects.
        if ((count_ + 1) * 10 > slots_.size() * 7)
            grow();
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = node->hash & mask;; i = (i + 1) & mask) {
            Slot &slot = slots_[i];
            if (!slot.node) {
                slot = {node, std::uint32_t(count_++)};
                return slot.number;
            }
            // Separate nodes may stand for the same term, so terms are compared, not addresses.
            if (sameTerm(slot.node, node))
                return slot.number;
        }
    }

    std::size_t count() const { return count_; }

private:
    struct Slot {
        const Node *node = nullptr;
        std::uint32_t number = 0;
    };

    void grow() {
        std::vector<Slot> old(slots_.size() * 2);
        old.swap(slots_);
        const std::size_t mask = slots_.size() - 1;
        for (const Slot &slot : old) {
            if (!slot.node)
                continue;
            std::size_t i = slot.node->hash & mask;
            // The old entries are already distinct, so finding a free slot is enough; each keeps
            // its number.
            while (slots_[i].node)
                i = (i + 1) & mask;
            slots_[i] = slot;
        }
    }

    std::vector<Slot> slots_;
    std::size_t count_ = 0;
};

// Ranks the distinct predicates of one subject's triples in order of first appearance.
class PredicateRanks {
public:
    // An empty byNode_ marks the small mode, a linear search over up to 16 predicates. The
    // seventeenth fills the map, and clear() returns to small mode for the next subject.
    std::uint32_t rankOf(const Node *predicate) {
        if (byNode_.empty()) {
            for (std::size_t i = 0; i < seen_.size(); ++i) {
                if (sameTerm(seen_[i], predicate))
                    return std::uint32_t(i);
            }
            seen_.push_back(predicate);
            if (seen_.size() > 16) {
                for (std::size_t i = 0; i < seen_.size(); ++i)
                    byNode_.emplace(seen_[i], std::uint32_t(i));
            }
            return std::uint32_t(seen_.size() - 1);
        }
        // Many predicates: look them up by node, then by text.
        if (const auto found = byNode_.find(predicate); found != byNode_.end())
            return found->second;
        for (std::size_t i = 0; i < seen_.size(); ++i) {
            if (sameTerm(seen_[i], predicate)) {
                // Remembers this further node under the rank already given, so its next lookup
                // needs no scan.
                byNode_.emplace(predicate, std::uint32_t(i));
                return std::uint32_t(i);
            }
        }
        seen_.push_back(predicate);
        byNode_.emplace(predicate, std::uint32_t(seen_.size() - 1));
        return std::uint32_t(seen_.size() - 1);
    }

    std::size_t count() const { return seen_.size(); }

    void clear() {
        seen_.clear();
        byNode_.clear();
    }

private:
    std::vector<const Node *> seen_;
    std::unordered_map<const Node *, std::uint32_t> byNode_;
};

} // namespace

Grouping groupTriples(const std::vector<Triple> &triples) {
    const std::size_t n = triples.size();
    Grouping grouping;
    grouping.order.resize(n);

    // Stable counting sort by subject number.
    std::vector<std::uint32_t> starts;
    {
        SubjectNumbers subjects(n / 4 + 1);
        std::vector<std::uint32_t> numbers(n);
        for (std::size_t i = 0; i < n; ++i)
            numbers[i] = subjects.numberOf(TermAccess::node(triples[i].sub));
        // Counts sit one place up, so the running sum turns them into start positions. Subject
        // numbers 0, 1, 0 give {0, 2, 1}, then {0, 2, 3}, and the order becomes 0, 2, 1.
        starts.assign(subjects.count() + 1, 0);
        for (std::uint32_t number : numbers)
            ++starts[number + 1];
        for (std::size_t s = 1; s < starts.size(); ++s)
            starts[s] += starts[s - 1];
        // The scatter advances its positions, so it works on a copy; starts is still needed for
        // the block bounds below.
        std::vector<std::uint32_t> next(starts.begin(), starts.end() - 1);
        for (std::size_t i = 0; i < n; ++i)
            grouping.order[next[numbers[i]]++] = std::uint32_t(i);
    }

    // Within each subject, a stable counting sort by predicate rank.
    PredicateRanks ranks;
    // Declared outside the loop so that their storage is reused from subject to subject.
    std::vector<std::uint32_t> rankOf;
    std::vector<std::uint32_t> counts;
    std::vector<std::uint32_t> sorted;
    for (std::size_t s = 0; s + 1 < starts.size(); ++s) {
        const std::uint32_t begin = starts[s];
        const std::uint32_t end = starts[s + 1];
        ranks.clear();
        rankOf.resize(end - begin);
        for (std::uint32_t k = begin; k < end; ++k)
            rankOf[k - begin] = ranks.rankOf(TermAccess::node(triples[grouping.order[k]].pre));
        counts.assign(ranks.count() + 1, 0);
        for (std::uint32_t rank : rankOf)
            ++counts[rank + 1];
        for (std::size_t r = 1; r < counts.size(); ++r)
            counts[r] += counts[r - 1];
        // Must come before the scatter below, which advances counts. With begin 10 and ranks 0, 1,
        // 0, counts is {0, 2, 3} and the runs end at 12 and 13.
        for (std::size_t r = 1; r < counts.size(); ++r)
            grouping.runEnds.push_back(begin + counts[r]);
        // A single predicate leaves the block in order already.
        if (ranks.count() > 1) {
            sorted.resize(end - begin);
            for (std::uint32_t k = begin; k < end; ++k)
                sorted[counts[rankOf[k - begin]]++] = grouping.order[k];
            std::copy(sorted.begin(), sorted.end(), grouping.order.begin() + begin);
        }
        grouping.subjectEnds.push_back(std::uint32_t(grouping.runEnds.size()));
    }
    return grouping;
}

} // namespace rdf::detail
