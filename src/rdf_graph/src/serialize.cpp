/*
 * Writes a graph as Turtle text, and single literals for Literal::toTtl(). Graph::serialize()
 * first puts out the context as a prefix block, then has the triples grouped by subject and
 * predicate and hands the terms of each group to a TurtleWriter. The writer shortens IRIs with the
 * context's entries, so the prefix block and the terms must come from the same context. A term
 * without a Turtle form here ends the run with an exception.
 */
#include "rdf_graph/graph.h"

#include "constants.h"
#include "context.h"
#include "grouping.h"
#include "node.h"
#include "writer.h"

#include "rdf_graph/error.h"
#include "rdf_graph/escape.h"
#include "rdf_graph/iri.h"

#include <unordered_map>

namespace rdf {
namespace detail {
namespace {

// Writes a literal in one of three forms: quoted with a language tag, quoted with an XSD datatype,
// or, for an empty value with an OWL datatype, the datatype's IRI alone. An empty literal of type
// NamedIndividual thus becomes owl:NamedIndividual. Any other datatype throws. The flags say
// whether "xsd:" and "owl:" may be used as prefixes.
void appendLiteral(std::string &out, const Node *literal, bool xsdBound, bool owlBound) {
    const Node *type = literal->datatype();
    if (!type) {
        out.push_back('"');
        appendEscapedString(out, literal->value());
        out.append("\"@").append(literal->lang());
        return;
    }
    const std::string_view iri = type->value();
    if (iri.starts_with(constants::xsdNamespace)) {
        out.push_back('"');
        appendEscapedString(out, literal->value());
        out.append("\"^^");
        const std::string_view local = iri.substr(constants::xsdNamespace.size());
        if (xsdBound && isLocalName(local)) {
            out.append("xsd:").append(local);
        } else {
            out.push_back('<');
            appendCheckedIri(out, iri);
            out.push_back('>');
        }
        return;
    }
    if (iri.starts_with(constants::owlNamespace) && literal->valueSize == 0) {
        const std::string_view local = iri.substr(constants::owlNamespace.size());
        if (owlBound && isLocalName(local)) {
            out.append("owl:").append(local);
        } else {
            out.push_back('<');
            appendCheckedIri(out, iri);
            out.push_back('>');
        }
        return;
    }
    throw Error(std::string(constants::noTurtleForm));
}

// The key includes its colon, as context keys do. The IRI is compared too, since a context may
// bind "xsd:" to some other namespace, and the short form would then name a different datatype.
bool boundTo(const Context &ctx, std::string_view key, std::string_view ns) {
    const URIRef *iri = findEntry(ctx, key);
    return iri && iri->value() == ns;
}

// Writes terms as the prefix block of ctx lets them be written.
class TurtleWriter {
public:
    // Keeps a reference to ctx, which must outlive the writer.
    explicit TurtleWriter(const Context &ctx)
        : ctx_(ctx)
        , xsdBound_(boundTo(ctx, "xsd:", constants::xsdNamespace))
        , owlBound_(boundTo(ctx, "owl:", constants::owlNamespace))
        , type_(TermAccess::node(RDF::type())) {}

    void subject(std::string &out, const Node *iri) { abbreviate(out, iri->value()); }

    void predicate(std::string &out, const Node *iri) {
        if (iri == type_ || sameTerm(iri, type_)) {
            out.push_back('a');
            return;
        }
        cached(out, iri);
    }

    void object(std::string &out, const Node *term) {
        if (term->kind == NodeKind::Literal)
            appendLiteral(out, term, xsdBound_, owlBound_);
        else
            cached(out, term);
    }

private:
    // Predicates and IRI objects recur; their forms are kept.
    void cached(std::string &out, const Node *iri) {
        // The key is the body's address, so equal IRIs in separate bodies get an entry each, and
        // the bodies must stay alive as long as the writer.
        if (const auto found = cache_.find(iri); found != cache_.end()) {
            out.append(found->second);
            return;
        }
        // The cap bounds memory when a graph has many distinct IRIs: kept forms go on being used,
        // further ones are built at each use.
        if (cache_.size() >= 4096) {
            abbreviate(out, iri->value());
            return;
        }
        std::string form;
        abbreviate(form, iri->value());
        out.append(form);
        cache_.emplace(iri, std::move(form));
    }

    // The first ctx entry whose IRI begins the term decides; a rest that would
    // not read back as the same IRI makes the term be written in full.
    void abbreviate(std::string &out, std::string_view iri) {
        for (const auto &[key, ns] : ctx_) {
            if (!iri.starts_with(ns.value()))
                continue;
            const std::string_view rest = iri.substr(ns.value().size());
            if (key == "BASE") {
                if (resolveIri(ns.value(), rest) == iri) {
                    out.push_back('<');
                    appendCheckedIri(out, rest);
                    out.push_back('>');
                    return;
                }
            } else if (isLocalName(rest)) {
                out.append(key).append(rest);
                return;
            }
            break;
        }
        out.push_back('<');
        appendCheckedIri(out, iri);
        out.push_back('>');
    }

    const Context &ctx_;
    const bool xsdBound_;
    const bool owlBound_;
    const Node *type_;
    std::unordered_map<const Node *, std::string> cache_;
};

} // namespace

std::string literalTurtle(const Literal &literal, bool xsdBound, bool owlBound) {
    std::string out;
    appendLiteral(out, TermAccess::node(literal), xsdBound, owlBound);
    return out;
}

} // namespace detail

// Rebuilds serializedText_ from nothing. A failure in the prefix block leaves it empty; a later
// one leaves the prefix block alone. The exception is passed on in both cases.
void Graph::serialize() {
    using detail::TermAccess;
    serializedText_.clear();
    try {
        for (const auto &[key, iri] : ctx_) {
            serializedText_.append(key == "BASE" ? "@base <" : "@prefix " + key + " <");
            appendCheckedIri(serializedText_, iri.value());
            serializedText_.append("> .\n");
        }
    } catch (...) {
        serializedText_.clear();
        throw;
    }
    serializedText_.push_back('\n');
    const std::size_t prefixBlock = serializedText_.size();

    try {
        const detail::Grouping grouping = detail::groupTriples(triples_);
        // Only a guess to spare reallocations; a wrong one costs time or memory, not correctness.
        std::size_t estimate = prefixBlock;
        for (const Triple &triple : triples_)
            estimate += triple.obj.value().size() + 24;
        serializedText_.reserve(estimate);

        detail::TurtleWriter writer(ctx_);
        // Both counters run on across subjects: run indexes runEnds, position indexes order. For
        // the triples (s p a), (s p b), (s q c), runEnds is {2, 3} and subjectEnds is {2}: the
        // first run writes "p a, b ;" and the second "q c .".
        std::size_t run = 0;
        std::size_t position = 0;
        for (std::uint32_t subjectEnd : grouping.subjectEnds) {
            const Triple &first = triples_[grouping.order[position]];
            writer.subject(serializedText_, TermAccess::node(first.sub));
            serializedText_.push_back('\n');
            for (; run < subjectEnd; ++run) {
                serializedText_.append("    ");
                writer.predicate(serializedText_,
                                 TermAccess::node(triples_[grouping.order[position]].pre));
                serializedText_.push_back(' ');
                const std::uint32_t runEnd = grouping.runEnds[run];
                for (; position < runEnd; ++position) {
                    writer.object(serializedText_,
                                  TermAccess::node(triples_[grouping.order[position]].obj));
                    if (position + 1 < runEnd)
                        serializedText_.append(", ");
                }
                serializedText_.append(run + 1 < subjectEnd ? " ;\n" : " .\n");
            }
        }
    } catch (...) {
        serializedText_.resize(prefixBlock);
        throw;
    }
}

} // namespace rdf
