/*
 * Supplies vocabulary namespaces and terms as function-local statics. Each is built at its first
 * call, so static initializers elsewhere may use them whatever the order of initialization, and
 * concurrent first calls build it once. The returned references stay valid until the statics are
 * destroyed at exit.
 */
#include "rdf_graph/namespace.h"

#include "constants.h"

namespace rdf {
namespace {

// The three namespaces as terms; the term constants are made from them with slash().
const URIRef &xsdTerm() {
    static const URIRef term(constants::xsdNamespace);
    return term;
}

const URIRef &rdfTerm() {
    static const URIRef term(constants::rdfNamespace);
    return term;
}

const URIRef &owlTerm() {
    static const URIRef term(constants::owlNamespace);
    return term;
}

} // namespace

// Making uriRef_ runs the IRI check, so an odd namespace may log a warning but is still accepted.
Namespace::Namespace(std::string_view ns)
    : ns_(ns)
    , uriRef_(ns) {}

// Joins the two texts as they stand. Unlike URIRef::slash() it adds or drops no "/", so the
// namespace must bring its own separator. Each call makes a new term.
URIRef Namespace::withAttr(std::string_view local) const {
    std::string iri;
    iri.reserve(ns_.size() + local.size());
    iri.append(ns_).append(local);
    return URIRef(iri);
}

XSD::XSD()
    : Namespace(constants::xsdNamespace) {}

const std::string &XSD::xsd() {
    static const std::string text(constants::xsdNamespace);
    return text;
}

// Each expansion has a static of its own, so repeated calls share one term body.
#define RDF_XSD_TERM(function, local)                                                              \
    const URIRef &XSD::function() {                                                                \
        static const URIRef term = xsdTerm().slash(local);                                         \
        return term;                                                                               \
    }

RDF_XSD_TERM(string, "string")
RDF_XSD_TERM(int_, "int")
RDF_XSD_TERM(float_, "float")
RDF_XSD_TERM(dateTime, "dateTime")
RDF_XSD_TERM(dateTimeStamp, "dateTimeStamp")
RDF_XSD_TERM(integer, "integer")
RDF_XSD_TERM(decimal, "decimal")
RDF_XSD_TERM(double_, "double")
RDF_XSD_TERM(boolean, "boolean")

#undef RDF_XSD_TERM

OWL::OWL()
    : Namespace(constants::owlNamespace) {}

const std::string &OWL::owl() {
    static const std::string text(constants::owlNamespace);
    return text;
}

const URIRef &OWL::NamedIndividual() {
    static const URIRef term = owlTerm().slash("NamedIndividual");
    return term;
}

const std::string &RDF::rdf() {
    static const std::string text(constants::rdfNamespace);
    return text;
}

const URIRef &RDF::type() {
    static const URIRef term = rdfTerm().slash("type");
    return term;
}

// Returns the very object that RDF::type() does, so the two share one body.
const URIRef &a() {
    return RDF::type();
}

const std::vector<std::pair<std::string, std::string>> &standardPrefixes() {
    static const std::vector<std::pair<std::string, std::string>> prefixes = {
        {"foaf", std::string(constants::foafNamespace)},
        {"xsd", std::string(constants::xsdNamespace)},
        {"owl", std::string(constants::owlNamespace)},
        {"rdf", std::string(constants::rdfNamespace)},
        {"rdfs", std::string(constants::rdfsNamespace)},
    };
    return prefixes;
}

} // namespace rdf
