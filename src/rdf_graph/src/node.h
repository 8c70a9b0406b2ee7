#pragma once

#include "rdf_graph/term.h"
#include "rdf_graph/triple.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace rdf::detail {

enum class NodeKind : std::uint8_t { UriRef, Literal };

// The body of a term: this header; for a literal, a word that holds its
// datatype (a counted reference) or, when tagged with a language tag of at most
// a word, the tag's bytes; then the value's bytes, then a longer tag's bytes.
// A large text makes a body for most of its terms, so the header is kept to
// 16 bytes (a value is shorter than 4 GiB, and 32 bits of hash serve every
// table of the library) and a body is aligned to 4 bytes only. A literal has a
// language tag exactly when it has no datatype.
struct Node {
    mutable std::atomic<std::uint32_t> refs;
    NodeKind kind;
    std::uint8_t pending : 1;    // the parser's stand-in for a name whose prefix is declared later
    std::uint8_t blockShift : 7; // where the body lies: see NodeBlocks, 0 for an allocation of its own
    std::uint16_t langSize;
    std::uint32_t valueSize;
    std::uint32_t hash;

    static constexpr std::size_t wordSize = sizeof(const Node *);

    bool isLiteral() const noexcept { return kind == NodeKind::Literal; }
    const Node *datatype() const noexcept {
        if (!isLiteral() || langSize != 0)
            return nullptr;
        const Node *type;
        std::memcpy(&type, word(), sizeof type);
        return type;
    }
    const char *chars() const noexcept { return word() + (isLiteral() ? wordSize : 0); }
    std::string_view value() const noexcept { return {chars(), valueSize}; }
    std::string_view lang() const noexcept {
        return {langSize <= wordSize ? word() : chars() + valueSize, langSize};
    }
    std::size_t bytes() const noexcept {
        return sizeof(Node) + (isLiteral() ? wordSize : 0) + valueSize +
               (langSize > wordSize ? langSize : 0);
    }

private:
    const char *word() const noexcept { return reinterpret_cast<const char *>(this + 1); }
};
static_assert(sizeof(Node) == 16);

std::uint32_t hashUri(std::string_view value) noexcept;
std::uint32_t hashLiteral(std::string_view value, const Node *datatype,
                          std::string_view lang) noexcept;

class NodeBlocks;

// New bodies with one reference, owned by the caller, in blocks when given.
// newLiteral retains datatype.
const Node *newUri(std::string_view value, std::uint32_t hash, bool pending = false,
                   NodeBlocks *blocks = nullptr);
const Node *newLiteral(std::string_view value, const Node *datatype, std::string_view lang,
                       std::uint32_t hash, NodeBlocks *blocks = nullptr);

bool sameTerm(const Node *a, const Node *b) noexcept;

inline NodeRef retained(const Node *node) noexcept {
    retain(node);
    return NodeRef(node);
}

// Logs the IRI warning when a handler is set and the text is no http(s) URI.
void checkUriText(std::string_view value);

struct TermAccess {
    static const Node *node(const Term &term) noexcept { return term.node_.get(); }
    static URIRef uriRef(NodeRef node) noexcept { return URIRef(std::move(node)); }
    static Literal literal(NodeRef node) noexcept { return Literal(std::move(node)); }
    static Term term(NodeRef node) noexcept { return Term(std::move(node)); }
};

inline std::size_t mixHash(std::size_t h) noexcept {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    return h;
}

inline std::size_t tripleHash(const Triple &t) noexcept {
    std::size_t h = mixHash(TermAccess::node(t.sub)->hash);
    h = mixHash(h ^ TermAccess::node(t.pre)->hash);
    return mixHash(h ^ (TermAccess::node(t.obj)->hash + 0x9e3779b97f4a7c15ULL));
}

} // namespace rdf::detail
