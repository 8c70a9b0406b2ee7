#pragma once

#include "node.h"
#include "node_blocks.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace rdf::detail {

// Hands out one shared body per distinct term while a text is read, so that a
// subject or a value that recurs costs its memory once. Holds a reference to
// every body it made; pointers it returns live as long as the interner. The
// bodies it makes lie in blocks sized for a text of sizeHint bytes.
class Interner {
public:
    explicit Interner(std::size_t sizeHint);
    Interner(const Interner &) = delete;
    Interner &operator=(const Interner &) = delete;
    ~Interner();

    // IRIs are checked (URIRef::checkUri) when first made.
    const Node *uri(std::string_view value);
    const Node *literal(std::string_view value, const Node *datatype, std::string_view lang);
    // Makes uri() and literal() answer with this body for its term.
    void add(const Node *node);

private:
    template<typename Same, typename Make>
    const Node *find(std::uint32_t hash, Same same, Make make);
    void grow();
    std::uintptr_t slotOf(const Node *node, std::uint32_t hash) const noexcept;
    const Node *nodeOf(std::uintptr_t slot) const noexcept;
    void dropTags() noexcept;

    // Open addressing over slots of one word: a body's address, and in the
    // high bits that no user-space address uses the bottom of its hash (the
    // top decides where its probe starts), so that a probe reads the body only
    // when those agree. A large text makes a slot for most of its terms, so
    // the slot is kept to one word. Where an address uses those bits, slots
    // hold addresses alone.
    std::vector<std::uintptr_t> slots_;
    std::size_t count_ = 0;
    bool tagged_ = sizeof(std::uintptr_t) == 8;
    NodeBlocks blocks_;
};

} // namespace rdf::detail
