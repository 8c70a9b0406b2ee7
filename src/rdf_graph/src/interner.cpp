#include "interner.h"

namespace rdf::detail {

Interner::~Interner() {
    for (const Node *node : slots_) {
        if (node)
            release(node);
    }
}

template<typename Same, typename Make>
const Node *Interner::find(std::size_t hash, Same same, Make make) {
    if ((count_ + 1) * 10 > slots_.size() * 7)
        grow();
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Node *node = slots_[i];
        if (!node) {
            node = make();
            slots_[i] = node;
            ++count_;
            return node;
        }
        if (node->hash == hash && same(node))
            return node;
    }
}

void Interner::grow() {
    std::vector<const Node *> old(slots_.empty() ? 64 : slots_.size() * 2, nullptr);
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (const Node *node : old) {
        if (!node)
            continue;
        std::size_t i = node->hash & mask;
        while (slots_[i])
            i = (i + 1) & mask;
        slots_[i] = node;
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
            return newUri(value, hash);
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
        [&] { return newLiteral(value, datatype, lang, hash); });
}

} // namespace rdf::detail
