#include "interner.h"

#include "huge_pages.h"

namespace rdf::detail {

Interner::Interner(std::size_t sizeHint)
    : blocks_(sizeHint) {}

Interner::~Interner() {
    for (const Slot &slot : slots_) {
        if (slot.node)
            release(slot.node);
    }
}

template<typename Same, typename Make>
const Node *Interner::find(std::size_t hash, Same same, Make make) {
    if ((count_ + 1) * 10 > slots_.size() * 7)
        grow();
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        Slot &slot = slots_[i];
        if (!slot.node) {
            slot = {hash, make()};
            ++count_;
            return slot.node;
        }
        if (slot.hash == hash && same(slot.node))
            return slot.node;
    }
}

void Interner::grow() {
    std::vector<Slot> old =
        adviseAndFill(slots_.empty() ? 64 : slots_.size() * 2, Slot{0, nullptr});
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (const Slot &slot : old) {
        if (!slot.node)
            continue;
        std::size_t i = slot.hash & mask;
        while (slots_[i].node)
            i = (i + 1) & mask;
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
    const std::size_t hash = hashUri(value);
    return find(
        hash,
        [&](const Node *node) { return node->kind == NodeKind::UriRef && node->value() == value; },
        [&] {
            checkUriText(value);
            return newUri(value, hash, false, &blocks_);
        });
}

const Node *Interner::literal(std::string_view value, const Node *datatype, std::string_view lang) {
    const std::size_t hash = hashLiteral(value, datatype, lang);
    return find(
        hash,
        [&](const Node *node) {
            return node->kind == NodeKind::Literal && node->datatype == datatype &&
                   node->value() == value && (datatype || node->lang() == lang);
        },
        [&] { return newLiteral(value, datatype, lang, hash, &blocks_); });
}

} // namespace rdf::detail
