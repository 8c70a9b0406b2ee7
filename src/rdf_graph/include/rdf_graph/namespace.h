#pragma once

#include "rdf_graph/term.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rdf {

// A namespace IRI (normally ending in "#" or "/") from which terms are made.
class Namespace {
public:
    explicit Namespace(std::string_view ns);

    const std::string &ns() const noexcept { return ns_; }
    const URIRef &uriRef() const noexcept { return uriRef_; }

    // ns followed directly by local.
    URIRef withAttr(std::string_view local) const;

private:
    std::string ns_;
    URIRef uriRef_;
};

// XML Schema datatypes. int and float are C++ keywords, hence int_() and float_().
class XSD : public Namespace {
public:
    XSD();

    static const std::string &xsd();
    static const URIRef &string();
    static const URIRef &int_();
    static const URIRef &float_();
    static const URIRef &dateTime();
    static const URIRef &dateTimeStamp();

    // The datatypes of Turtle's bare numbers and booleans.
    static const URIRef &integer();
    static const URIRef &decimal();
    static const URIRef &double_();
    static const URIRef &boolean();
};

class OWL : public Namespace {
public:
    OWL();

    static const std::string &owl();
    static const URIRef &NamedIndividual();
};

// Constants of the RDF syntax namespace.
class RDF {
public:
    RDF() = delete;

    static const std::string &rdf();
    static const URIRef &type();
};

// The term written "a" in Turtle: rdf:type.
const URIRef &a();

// foaf, xsd, owl, rdf and rdfs with their namespace IRIs, in this order (keys without ":").
const std::vector<std::pair<std::string, std::string>> &standardPrefixes();

} // namespace rdf
