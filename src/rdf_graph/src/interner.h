#pragma once

#include "node.h"
#include "node_blocks.h"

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
    const Node *find(std::size_t hash, Same same, Make make);
    void grow();

    // Open addressing; a slot keeps its body's hash, so that a probe reads the
    // body only when the hashes agree.
    struct Slot {
        std::size_t hash;
        const Node *node;
    };
    std::vector<Slot> slots_;
    std::size_t count_ = 0;
    NodeBlocks blocks_;
};

} // namespace rdf::detail
