/*
 * Keeps the triples, prefix context and base IRI of a graph, and answers queries over them.
 * Triples enter through a TripleSet built over triples_, index_ and indexed_, whether they come
 * from parsed text or one at a time. Object queries scan triples_ in order; groups() gets its
 * order from groupTriples and copies the terms out. Adding a single triple also binds the standard
 * prefixes its IRIs use.
 */
#include "rdf_graph/graph.h"

#include "context.h"
#include "grouping.h"
#include "node.h"
#include "triple_set.h"

#include "../parser/grammar_parser.h"

#include "rdf_graph/error.h"
#include "rdf_graph/iri.h"

#include "constants.h"

#include <algorithm>
#include <iostream>
#include <unordered_set>

namespace rdf {

// The base class is initialised before the members, so message is read for the full text before it
// is moved from.
ParseError::ParseError(std::string message, std::size_t line, std::size_t column)
    : Error("line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + message)
    , message_(std::move(message))
    , line_(line)
    , column_(column) {}

// Takes effect as a whole or not at all: the reader inserts straight into triples_, so a throw
// cuts it back to its former length, and ctx_ and base_ change only after success. An empty base
// falls back to the stored one.
void Graph::parseTurtle(std::string_view text, std::string_view base, ParseOptions options) {
    detail::TripleSet set(triples_, index_, indexed_);
    const std::size_t before = triples_.size();
    turtle::ReadResult result;
    try {
        result =
            turtle::read(text, ctx_, base.empty() ? std::string_view(base_) : base, set, options);
    } catch (...) {
        set.truncate(before);
        throw;
    }
    ctx_ = std::move(result.ctx);
    // The keyword needs no declared prefix in the text, so the entry is added or overwritten here.
    if (result.usedTypeKeyword)
        detail::setEntry(ctx_, "rdf:", URIRef(RDF::rdf()));
    if (!base.empty())
        base_ = base;
}

// Walks the grouping with two cursors that never go back: run counts predicate runs, position
// counts triples. With subjectEnds {2, 3} and runEnds {2, 3, 5}, the first subject has runs 0 and
// 1 (positions 0-2) and the second has run 2 (positions 3-4).
std::vector<SubjectGroup> Graph::groups() const {
    const detail::Grouping grouping = detail::groupTriples(triples_);
    std::vector<SubjectGroup> groups;
    groups.reserve(grouping.subjectEnds.size());
    std::size_t run = 0;
    std::size_t position = 0;
    for (std::uint32_t subjectEnd : grouping.subjectEnds) {
        SubjectGroup group{triples_[grouping.order[position]].sub, {}};
        for (; run < subjectEnd; ++run) {
            PredicateObjects predicate{triples_[grouping.order[position]].pre, {}};
            for (; position < grouping.runEnds[run]; ++position)
                predicate.objects.push_back(triples_[grouping.order[position]].obj);
            group.predicates.push_back(std::move(predicate));
        }
        groups.push_back(std::move(group));
    }
    return groups;
}

// Compares IRIs as written, without resolving them, and keeps duplicates.
std::vector<Term> Graph::objects(const URIRef &sub, const URIRef &pre) const {
    std::vector<Term> found;
    for (const Triple &triple : triples_) {
        if (triple.sub.value() == sub.value() && triple.pre.value() == pre.value())
            found.push_back(triple.obj);
    }
    return found;
}

URIRef Graph::resolve(const URIRef &iri) const {
    if (base_.empty() || !isRelativeIri(iri.value()))
        return iri;
    return URIRef(resolveIri(base_, iri.value()));
}

std::vector<Term> Graph::resolvedObjects(const URIRef &sub, const URIRef &pre) const {
    const std::string subject = resolveIri(base_, sub.value());
    const std::string predicate = resolveIri(base_, pre.value());
    // Both targets are resolved once up front; a stored IRI is resolved only when relative, so
    // absolute ones cost a plain comparison.
    auto matches = [this](std::string_view iri, const std::string &target) {
        return isRelativeIri(iri) ? resolveIri(base_, iri) == target : iri == target;
    };
    std::vector<Term> found;
    std::unordered_set<Term> seen;
    for (const Triple &triple : triples_) {
        if (!matches(triple.sub.value(), subject) || !matches(triple.pre.value(), predicate))
            continue;
        Term object = triple.obj.isUriRef() ? Term(resolve(triple.obj.toUriRef())) : triple.obj;
        // Different spellings may resolve to one IRI, so duplicates are dropped after resolving;
        // the first appearance sets the order.
        if (seen.insert(object).second)
            found.push_back(std::move(object));
    }
    return found;
}

// The colon is optional: ex and ex: name the same key. An existing prefix is refused rather than
// replaced.
void Graph::bind(std::string_view prefix, const Namespace &ns) {
    std::string key(prefix);
    if (!key.ends_with(':'))
        key.push_back(':');
    if (detail::findEntry(ctx_, key))
        throw Error(key + std::string(constants::prefixExists));
    ctx_.emplace_back(std::move(key), ns.uriRef());
}

void Graph::updateCtx(const URIRef &term) {
    for (const auto &[prefix, ns] : standardPrefixes()) {
        // A prefix that is already bound keeps its IRI, even if that differs from the standard
        // one.
        if (term.value().starts_with(ns) && !detail::findEntry(ctx_, prefix + ":"))
            ctx_.emplace_back(prefix + ":", URIRef(ns));
    }
}

void Graph::insertTriple(Triple triple) {
    detail::TripleSet(triples_, index_, indexed_).insert(std::move(triple));
}

// Exceptions derived from std::exception end here as a message on std::cerr; the caller gets no
// signal.
void Graph::addTripleToGroups(const URIRef &sub, const URIRef &pre, const Term &obj) {
    try {
        updateCtx(sub);
        updateCtx(pre);
        if (obj.isUriRef()) {
            updateCtx(obj.toUriRef());
        } else if (const auto type = obj.toLiteral().datatype()) {
            updateCtx(*type);
        }
        insertTriple(Triple{sub, pre, obj});
    } catch (const std::exception &e) {
        std::cerr << "Error occurred when adding triple (" << sub.toString() << ", "
                  << pre.toString() << ", " << obj.toString()
                  << "), groups not updated. Error detail: " << e.what() << std::endl;
    }
}

// A subject that occurs in any triple, whatever its predicate, counts as present and gives false.
bool Graph::addNamedIndividualToGroups(const URIRef &sub) {
    try {
        const bool exists = std::any_of(triples_.begin(), triples_.end(), [&](const Triple &t) {
            return t.sub.value() == sub.value();
        });
        if (exists)
            return false;
        addTripleToGroups(sub, a(), OWL::NamedIndividual());
        return true;
    } catch (const std::exception &e) {
        std::cerr << "Error occurred when adding named individual " << sub.toString()
                  << ". Error detail: " << e.what() << std::endl;
        return false;
    }
}

} // namespace rdf
