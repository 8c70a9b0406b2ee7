#pragma once

#include "rdf_graph/term.h"
#include "rdf_graph/triple.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace rdf::detail {

enum class NodeKind : std::uint8_t { UriRef, Literal };

// The body of a term: this header, then the value's bytes, then (literals) the
// language tag's bytes and a NUL.
struct Node {
    mutable std::atomic<std::uint32_t> refs;
    NodeKind kind;
    std::uint8_t pending : 1;    // the parser's stand-in for a name whose prefix is declared later
    std::uint8_t blockShift : 7; // where the body lies: see NodeBlocks, 0 for an allocation of its own
    std::uint16_t langSize;
    std::size_t valueSize;
    std::size_t hash;
    const Node *datatype; // literals: a counted reference, or null when tagged

    const char *chars() const noexcept { return reinterpret_cast<const char *>(this + 1); }
    std::string_view value() const noexcept { return {chars(), valueSize}; }
    std::string_view lang() const noexcept { return {chars() + valueSize, langSize}; }
    std::size_t bytes() const noexcept { return sizeof(Node) + valueSize + langSize + 1; }
};

std::size_t hashUri(std::string_view value) noexcept;
std::size_t hashLiteral(std::string_view value, const Node *datatype,
                        std::string_view lang) noexcept;

class NodeBlocks;

// New bodies with one reference, owned by the caller, in blocks when given.
// newLiteral retains datatype.
const Node *newUri(std::string_view value, std::size_t hash, bool pending = false,
                   NodeBlocks *blocks = nullptr);
const Node *newLiteral(std::string_view value, const Node *datatype, std::string_view lang,
                       std::size_t hash, NodeBlocks *blocks = nullptr);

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
