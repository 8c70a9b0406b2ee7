#pragma once

#include "rdf_graph/namespace.h"
#include "rdf_graph/term.h"
#include "rdf_graph/triple.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rdf {
namespace detail {
// A slot of the graph's triple index: position + 1 (0 = empty) and hash bits.
struct TripleSlot {
    std::uint32_t position;
    std::uint32_t hash;
};
} // namespace detail

// Prefix keys with their colon ("sh-data:", ":" for the empty prefix) and the key
// "BASE", each with its namespace IRI, in the order they were first stored.
using Context = std::vector<std::pair<std::string, URIRef>>;

struct PredicateObjects {
    URIRef predicate;
    std::vector<Term> objects;
};

struct SubjectGroup {
    URIRef subject;
    std::vector<PredicateObjects> predicates;
};

// How parseTurtle reads what a graph cannot hold.
struct ParseOptions {
    // Reads blank nodes (_:label, [] and [ ... ]) and collections (( ... ),
    // the empty one included) and leaves out every statement that has one as
    // its subject or object, keeping all others: for files that other apps and
    // servers write. By default a blank node or a collection is a ParseError.
    bool skipBlankNodeStatements = false;
};

// An RDF graph of IRIs and literals, read from Turtle or built from code, and
// written back as Turtle. Triples keep the order in which they were first added,
// each once. A graph is used by one thread at a time.
class Graph {
public:
    Graph() = default;

    // Adds the text's prefix declarations and triples. base is the document's
    // address (kept for later calls that give none): IRIs stay as written in the
    // triples (<#me> gives "#me"), and resolve() and resolvedObjects() resolve
    // them against it; IRIs after the text's own @base are resolved as read.
    // Throws ParseError with line and column; the graph is then unchanged.
    // Blank nodes and collections are refused with a ParseError, unless options
    // say otherwise.
    void parseTurtle(std::string_view text, std::string_view base = {}, ParseOptions options = {});

    const std::vector<Triple> &triples() const noexcept { return triples_; }
    const Context &ctx() const noexcept { return ctx_; }
    // The document's address that relative IRIs resolve against (empty when none was given).
    const std::string &base() const noexcept { return base_; }
    // The triples grouped by subject, then predicate, in first-insertion order.
    std::vector<SubjectGroup> groups() const;

    // Objects of the triples whose subject and predicate texts equal those given.
    std::vector<Term> objects(const URIRef &sub, const URIRef &pre) const;
    // The same with IRIs compared and returned resolved against base(): a subject
    // written <#me> in a profile matches the profile's address followed by "#me".
    std::vector<Term> resolvedObjects(const URIRef &sub, const URIRef &pre) const;
    URIRef resolve(const URIRef &iri) const;

    // Registers prefix (":" is appended when missing) for the namespace. Throws
    // rdf::Error "<prefix>: already exists in prefixed namespaces!" when taken.
    void bind(std::string_view prefix, const Namespace &ns);
    // Adds the triple, registering the standard prefixes its terms need. Never
    // throws: a failure is printed on stderr.
    void addTripleToGroups(const URIRef &sub, const URIRef &pre, const Term &obj);
    // Adds (sub, a, owl:NamedIndividual) and returns true, unless a triple with
    // that subject exists: then returns false and adds nothing.
    bool addNamedIndividualToGroups(const URIRef &sub);

    // Rebuilds serializedText(). Throws rdf::Error for a literal that has no
    // Turtle form or an IRI holding a character that no Turtle IRI can hold
    // (see checkedIri); serializedText() then holds the prefix block only, or
    // nothing when a prefix's own IRI is the one.
    void serialize();
    const std::string &serializedText() const noexcept { return serializedText_; }

private:
    void updateCtx(const URIRef &term);
    void insertTriple(Triple triple);

    Context ctx_;
    std::vector<Triple> triples_;
    std::vector<detail::TripleSlot> index_; // open addressing over triples_
    std::size_t indexed_ = 0;               // triples_ covered by index_
    std::string base_;
    std::string serializedText_;
};

} // namespace rdf
