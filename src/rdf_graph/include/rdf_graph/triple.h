#pragma once

#include "rdf_graph/term.h"

#include <cstddef>
#include <functional>
#include <string>

namespace rdf {

// One statement. Two triples are equal when their subjects, predicates and objects are.
struct Triple {
    URIRef sub;
    URIRef pre;
    Term obj;

    // "Triple<sub: <iri>, pre: <iri>, obj: <object's text form>>"
    std::string toString() const;
    std::size_t hash() const noexcept;

    friend bool operator==(const Triple &a, const Triple &b) noexcept {
        return a.sub == b.sub && a.pre == b.pre && a.obj == b.obj;
    }
};

} // namespace rdf

template<>
struct std::hash<rdf::Triple> {
    std::size_t operator()(const rdf::Triple &triple) const noexcept { return triple.hash(); }
};
