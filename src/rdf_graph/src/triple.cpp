/*
 * Writes a triple as text with its three parts labelled, and hashes it by handing it to
 * detail::tripleHash.
 */
#include "rdf_graph/triple.h"

#include "node.h"

namespace rdf {

std::string Triple::toString() const {
    std::string text("Triple<sub: ");
    text.append(sub.value()).append(", pre: ").append(pre.value()).append(", obj: ");
    text.append(obj.toString()).append(">");
    return text;
}

std::size_t Triple::hash() const noexcept {
    return detail::tripleHash(*this);
}

} // namespace rdf
