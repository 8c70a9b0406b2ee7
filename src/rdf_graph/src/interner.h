#pragma once

#include "node.h"

#include <string_view>
#include <vector>

namespace rdf::detail {

// Hands out one shared body per distinct term while a text is read, so that a
// subject or a value that recurs costs its memory once. Holds a reference to
// every body it made; pointers it returns live as long as the interner.
class Interner {
public:
    Interner() = default;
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

    std::vector<const Node *> slots_;
    std::size_t count_ = 0;
};

} // namespace rdf::detail
