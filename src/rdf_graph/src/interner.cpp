#include "interner.h"

#include "huge_pages.h"

namespace rdf::detail {

Interner::Interner(std::size_t sizeHint)
    : blocks_(sizeHint) {}

namespace {

constexpr unsigned tagShift = 48;
constexpr std::uint64_t addressMask = (std::uint64_t(1) << tagShift) - 1;

// The table grows by half when it is four fifths full: a table that doubled at
// a lower fill would hold up to twice the slots its terms need, and for a while
// three times as many while its slots move.
constexpr std::size_t firstSize = 64;
constexpr std::size_t fillNumerator = 4;
constexpr std::size_t fillDenominator = 5;

// The slot a hash starts its probe at, for a table of any size: its top bits
// decide, so the slot's tag takes the bottom ones.
std::size_t homeSlot(std::uint32_t hash, std::size_t size) noexcept {
    return std::size_t((std::uint64_t(hash) * size) >> 32);
}

} // namespace

Interner::~Interner() {
    for (std::uintptr_t slot : slots_) {
        if (slot)
            release(nodeOf(slot));
    }
}

std::uintptr_t Interner::slotOf(const Node *node, std::uint32_t hash) const noexcept {
    const auto address = reinterpret_cast<std::uintptr_t>(node);
    if (!tagged_)
        return address;
    return std::uintptr_t(std::uint64_t(address) | std::uint64_t(hash & 0xFFFF) << tagShift);
}

const Node *Interner::nodeOf(std::uintptr_t slot) const noexcept {
    return reinterpret_cast<const Node *>(tagged_ ? std::uintptr_t(slot & addressMask) : slot);
}

void Interner::dropTags() noexcept {
    for (std::uintptr_t &slot : slots_)
        slot = slot & addressMask;
    tagged_ = false;
}

template<typename Same, typename Make>
const Node *Interner::find(std::uint32_t hash, Same same, Make make) {
    if ((count_ + 1) * fillDenominator > slots_.size() * fillNumerator)
        grow();
    const std::size_t size = slots_.size();
    const std::uintptr_t tag = slotOf(nullptr, hash);
    for (std::size_t i = homeSlot(hash, size);; i = i + 1 == size ? 0 : i + 1) {
        const std::uintptr_t slot = slots_[i];
        if (!slot) {
            const Node *node = make();
            if (tagged_ && (std::uint64_t(reinterpret_cast<std::uintptr_t>(node)) >> tagShift))
                dropTags();
            slots_[i] = slotOf(node, hash);
            ++count_;
            return node;
        }
        if ((!tagged_ || (slot & ~std::uintptr_t(addressMask)) == tag) && same(nodeOf(slot)))
            return nodeOf(slot);
    }
}

void Interner::grow() {
    std::vector<std::uintptr_t> old = adviseAndFill(
        slots_.empty() ? firstSize : slots_.size() + slots_.size() / 2, std::uintptr_t(0));
    old.swap(slots_);
    const std::size_t size = slots_.size();
    for (std::uintptr_t slot : old) {
        if (!slot)
            continue;
        std::size_t i = homeSlot(nodeOf(slot)->hash, size);
        while (slots_[i])
            i = i + 1 == size ? 0 : i + 1;
        slots_[i] = slot;
    }
}

void Interner::add(const Node *node) {
    find(
        node->hash, [&](const Node *other) { return sameTerm(node, other); },
        [&] {
            retain(node);
            return node;
        });
}

const Node *Interner::uri(std::string_view value) {
    const std::uint32_t hash = hashUri(value);
    return find(
        hash,
        [&](const Node *node) { return node->kind == NodeKind::UriRef && node->value() == value; },
        [&] {
            checkUriText(value);
            return newUri(value, hash, false, &blocks_);
        });
}

const Node *Interner::literal(std::string_view value, const Node *datatype, std::string_view lang) {
    const std::uint32_t hash = hashLiteral(value, datatype, lang);
    return find(
        hash,
        [&](const Node *node) {
            return node->kind == NodeKind::Literal && node->datatype() == datatype &&
                   node->value() == value && (datatype || node->lang() == lang);
        },
        [&] { return newLiteral(value, datatype, lang, hash, &blocks_); });
}

} // namespace rdf::detail
