/*
 * Parses Turtle text into triples, and runs the same grammar without building terms to check a
 * text or to blank out its blank nodes; a separate rule tests local names. While parsing, the
 * methods for IRIs, names and literals leave a node in term_, which subject(), verb() and object()
 * then take up, so their order is that of the text. A null term_ stands for a blank node and makes
 * object() drop the triple. finish() has to run after the whole text is parsed and before the
 * ReaderState goes, as it replaces names used ahead of their prefix. Failures carry byte offsets
 * until errorAt() turns them into a line and column.
 */
#include "grammar_parser.h"

#include "actions.h"
#include "errors.h"
#include "grammar.h"
#include "reader_state.h"
#include "unicode.h"

#include "../src/context.h"
#include "../src/huge_pages.h"
#include "../src/node.h"

#include "rdf_graph/blank_out.h"
#include "rdf_graph/error.h"
#include "rdf_graph/escape.h"
#include "rdf_graph/iri.h"
#include "rdf_graph/namespace.h"

#include <tao/pegtl/contrib/limit_depth.hpp>

#include <algorithm>
#include <utility>
#include <vector>

namespace rdf::turtle {
namespace {

using detail::Node;
using detail::TermAccess;

const Node *nodeOf(const Term &term) {
    return TermAccess::node(term);
}

ParseError errorAt(std::string_view text, std::size_t offset, std::string_view message) {
    // The clamp keeps substr() from throwing when an offset lies past the end.
    offset = std::min(offset, text.size());
    const std::string_view before = text.substr(0, offset);
    const std::size_t lineStart = before.rfind('\n');
    const std::size_t line = 1 + std::size_t(std::count(before.begin(), before.end(), '\n'));
    const std::string_view lineText =
        lineStart == std::string_view::npos ? before : before.substr(lineStart + 1);
    return ParseError(std::string(message), line, 1 + countCodePoints(lineText));
}

// Limits the nesting of grammar rules, of which one bracket level takes several, so deep input
// ends in a parse_error instead of exhausting the stack. Specialisations of blank_action derive
// from this too, since a rule whose action did not would lose the limit.
template<typename Rule>
struct depth_action : tao::pegtl::limit_depth<1000> {};

// The byte ranges that blankOutBlankNodes turns into blanks.
struct BlankRanges {
    const char *begin;
    // Half-open byte offsets, first included and second not. Ranges may overlap, as a statement's
    // range can enclose that of a blank node in it.
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    // Lists and collections open at the current point; nestedStart is where the outermost of them
    // began.
    std::size_t depth = 0;
    std::size_t nestedStart = 0;
    bool blankSubject = false;

    void add(const char *from, const char *to) {
        ranges.emplace_back(std::size_t(from - begin), std::size_t(to - begin));
    }
};

template<typename Rule>
struct blank_action : depth_action<Rule> {};

// Only the outermost bracket records a start. In "( 1 ( 2 ) )" depth goes 1, 2, 1, 0, and the
// close that reaches 0 adds a single range over the whole. The grammar puts the closing bracket
// under must<>, so once this has run either the matching close follows or the parse fails, and
// depth cannot be left unbalanced by backtracking.
template<typename Rule>
struct nested_open : depth_action<Rule> {
    template<typename ActionInput>
    static void apply(const ActionInput &in, BlankRanges &st) {
        if (st.depth++ == 0)
            st.nestedStart = std::size_t(in.begin() - st.begin);
    }
};
template<>
struct blank_action<property_list_open> : nested_open<property_list_open> {};
template<>
struct blank_action<collection_open> : nested_open<collection_open> {};

template<typename Rule>
struct nested_close : depth_action<Rule> {
    template<typename ActionInput>
    static void apply(const ActionInput &in, BlankRanges &st) {
        if (--st.depth == 0)
            st.ranges.emplace_back(st.nestedStart, std::size_t(in.end() - st.begin));
    }
};
template<>
struct blank_action<property_list_close> : nested_close<property_list_close> {};
template<>
struct blank_action<collection_close> : nested_close<collection_close> {};

template<>
struct blank_action<BlankNode> : depth_action<BlankNode> {
    template<typename ActionInput>
    static void apply(const ActionInput &in, BlankRanges &st) {
        // Inside a list or collection the enclosing range covers the node already.
        if (st.depth == 0)
            st.add(in.begin(), in.end());
    }
};

template<>
struct blank_action<subject> : depth_action<subject> {
    template<typename ActionInput>
    static void apply(const ActionInput &in, BlankRanges &st) {
        // The first byte decides: an IRI starts with '<', and a prefix name cannot start with '_',
        // so these three characters occur only with blank subjects. A matched subject is never
        // empty, which makes the dereference valid.
        const char first = *in.begin();
        st.blankSubject = first == '_' || first == '[' || first == '(';
    }
};
template<>
struct blank_action<property_list_subject> : depth_action<property_list_subject> {
    static void apply0(BlankRanges &st) { st.blankSubject = true; }
};

// A statement with a blank subject goes as a whole, predicates and objects included. The closing
// '.' is matched outside this rule and stays in the text.
template<>
struct blank_action<triples> : depth_action<triples> {
    template<typename ActionInput>
    static void apply(const ActionInput &in, BlankRanges &st) {
        if (st.blankSubject)
            st.add(in.begin(), in.end());
        st.blankSubject = false;
    }
};

} // namespace

ReaderState::ReaderState(std::string_view text, const Context &ctx, std::string base,
                         detail::TripleSet &triples, ParseOptions options)
    : begin_(text.data())
    , interner_(text.size())
    , triples_(triples)
    , firstTriple_(triples.size())
    , ctx_(ctx)
    , base_(std::move(base))
    , skipBlankNodes_(options.skipBlankNodeStatements) {
    // Only keys that end in ':' are prefixes: "ex:" is stored as "ex", and ":" as the empty
    // prefix.
    for (const auto &[key, iri] : ctx_) {
        if (key.ends_with(':'))
            prefixes_.insert_or_assign(key.substr(0, key.size() - 1), std::string(iri.value()));
    }
    // Datatypes and rdf:type share the library's own terms.
    for (const URIRef *term :
         {&XSD::string(), &XSD::integer(), &XSD::decimal(), &XSD::double_(), &XSD::boolean(),
          &XSD::int_(), &XSD::float_(), &XSD::dateTime(), &XSD::dateTimeStamp(), &RDF::type()})
        interner_.add(nodeOf(*term));
}

void ReaderState::iriRef(const char *begin, const char *end) {
    const std::string_view written(begin, std::size_t(end - begin));
    // The common case interns the bytes straight from the text. Escapes, or a relative IRI after a
    // declared base, need the copy in text_.
    if (written.find('\\') == std::string_view::npos &&
        !(baseDeclared_ && isRelativeIri(written))) {
        term_ = interner_.uri(written);
        return;
    }
    text_.clear();
    // The fault's offset counts from the start of the IRI, so adding offsetOf(begin) points the
    // error at the escape itself.
    if (const EscapeFault fault = appendUnescaped(text_, written, true))
        throw SyntaxError{
            offsetOf(begin) + fault.offset,
            std::string(fault.kind == EscapeFault::NotInIri ? escapeNotInIri : invalidCodePoint)};
    // After the text's own @base, IRIs are resolved as they are read; before it,
    // they stay as written, for resolution against the document's address.
    if (baseDeclared_ && isRelativeIri(text_))
        text_ = resolveIri(base_, text_);
    term_ = interner_.uri(text_);
}

// Splits at the first colon, so "ex:a:b" has the prefix "ex" and the local name "a:b". An unknown
// prefix yields a placeholder node that finish() replaces.
void ReaderState::prefixedName(const char *begin, const char *end) {
    const std::string_view written(begin, std::size_t(end - begin));
    const std::size_t colon = written.find(':');
    const std::string_view prefix = written.substr(0, colon);
    const std::string_view local = written.substr(colon + 1);
    const auto found = prefixes_.find(prefix);
    if (found != prefixes_.end()) {
        text_.assign(found->second);
        appendLocalName(text_, local);
        term_ = interner_.uri(text_);
        return;
    }
    // Declared later in the text, or not at all: finish() decides.
    const auto known = pendingByName_.find(written);
    // A name that is repeated while its prefix is unknown shares one placeholder, and an error
    // reports the place of its first use.
    if (known != pendingByName_.end()) {
        term_ = pending_[known->second].node;
        return;
    }
    PendingName name{std::string(written), std::string(prefix), {}, offsetOf(begin), nullptr};
    appendLocalName(name.local, local);
    name.node = detail::newUri(written, detail::hashUri(written), true);
    // The placeholder does not come from interner_, so it is held here. It has to last through
    // finish(), which looks nodes up by address while triples let go of them.
    pendingNodes_.emplace_back(name.node);
    // Both maps store the index the entry is about to get, which stays valid when the vector
    // grows. The push_back comes last because it moves name, whose written text the second map
    // still needs.
    pendingByNode_.emplace(name.node, pending_.size());
    pendingByName_.emplace(name.written, pending_.size());
    term_ = name.node;
    pending_.push_back(std::move(name));
}

void ReaderState::typeKeyword() {
    // Set for the keyword only; rdf:type written as an IRI or prefixed name does not count.
    usedTypeKeyword_ = true;
    term_ = nodeOf(RDF::type());
}

void ReaderState::stringBody(const char *begin, const char *end) {
    const std::string_view written(begin, std::size_t(end - begin));
    if (written.find('\\') == std::string_view::npos) {
        value_ = written;
        return;
    }
    // Kept apart from text_, because a datatype IRI read after the string may overwrite text_
    // while value_ still points into this buffer.
    valueText_.clear();
    if (const EscapeFault fault = appendUnescaped(valueText_, written))
        throw SyntaxError{offsetOf(begin) + fault.offset, std::string(invalidCodePoint)};
    value_ = valueText_;
}

void ReaderState::langTag(const char *begin, const char *end) {
    // A length of 65535 bytes passes and 65536 is refused.
    if (end - begin > 0xFFFF)
        throw SyntaxError{offsetOf(begin), std::string(languageTagTooLong)};
    lang_.assign(begin, end);
    hasLang_ = true;
}

void ReaderState::datatype() {
    // The datatype's IRI has just been left in term_; it is set aside here until rdfLiteral()
    // overwrites term_ with the literal.
    datatype_ = term_;
}

// The grammar allows a language tag or a datatype but not both, and with neither the literal is an
// xsd:string. Whichever was used is cleared, so that the next plain literal does not inherit it.
// The datatype may still be a placeholder, in which case finish() rebuilds the literal.
void ReaderState::rdfLiteral() {
    if (hasLang_) {
        term_ = interner_.literal(value_, nullptr, lang_);
        hasLang_ = false;
    } else {
        term_ = interner_.literal(value_, datatype_ ? datatype_ : nodeOf(XSD::string()), {});
        datatype_ = nullptr;
    }
}

// The number is passed on as written and not evaluated, so "+01" keeps its sign and leading zero.
void ReaderState::numericLiteral(const char *begin, const char *end, const URIRef &type) {
    term_ = interner_.literal(std::string_view(begin, std::size_t(end - begin)), nodeOf(type), {});
}

void ReaderState::booleanLiteral(const char *begin, const char *end) {
    term_ = interner_.literal(std::string_view(begin, std::size_t(end - begin)),
                              nodeOf(XSD::boolean()), {});
}

// Runs once per object. subject_ and predicate_ stay set afterwards, which is how the further
// objects after ',' and the further predicates after ';' share them.
void ReaderState::object() {
    if (!subject_ || !term_)
        return; // a blank node's statement
    // The nodes are only borrowed here, so each is retained for the triple, which outlives the
    // interner.
    Triple triple{TermAccess::uriRef(detail::retained(subject_)),
                  TermAccess::uriRef(detail::retained(predicate_)),
                  TermAccess::term(detail::retained(term_))};
    triples_.append(std::move(triple));
}

void ReaderState::declaredPrefix(const char *begin, const char *end) {
    // Copied because the IRI that follows has still to be read before prefixDirective() can use
    // both.
    declaredPrefix_.assign(begin, end);
}

void ReaderState::prefixDirective() {
    detail::setEntry(ctx_, declaredPrefix_, TermAccess::uriRef(detail::retained(term_)));
    // The context key keeps its colon and the key in prefixes_ drops it. A redeclared prefix
    // replaces the old IRI for names read later, while names already resolved keep theirs.
    prefixes_.insert_or_assign(declaredPrefix_.substr(0, declaredPrefix_.size() - 1),
                               std::string(term_->value()));
}

void ReaderState::baseDirective() {
    // The first relative base resolves against the address the caller gave, a later one against
    // the base before it.
    base_ = resolveIri(base_, term_->value());
    baseDeclared_ = true;
    if (!detail::findEntry(ctx_, ":"))
        detail::setEntry(ctx_, "BASE", URIRef(base_));
}

void ReaderState::refuse(const char *at, std::string_view message) const {
    throw SyntaxError{offsetOf(at), std::string(message)};
}

void ReaderState::blankNode(const char *at) {
    if (!skipBlankNodes_)
        refuse(at, blankNodes);
    term_ = nullptr;
}

// Statements inside are read with a null subject, so object() drops them. With a limit of 64, the
// 64th level still opens and the 65th is refused.
void ReaderState::openNested(const char *at, std::string_view refusal) {
    if (!skipBlankNodes_)
        refuse(at, refusal);
    if (nestingDepth_ == maxNestingDepth)
        refuse(at, nestedTooDeeply);
    // In ":s :p [ :q [ :r :o ] ], :t" only :s and :p are saved, and restoring them at the outer
    // "]" lets :t form a triple.
    if (nestingDepth_++ == 0) {
        outerSubject_ = subject_;
        outerPredicate_ = predicate_;
    }
    subject_ = nullptr;
}

void ReaderState::closeNested() {
    // An inner close restores nothing: the subject is still null there, so a predicate changed by
    // the inner list has no effect.
    if (--nestingDepth_ == 0) {
        subject_ = outerSubject_;
        predicate_ = outerPredicate_;
    }
    term_ = nullptr;
}

// Points at the opening of the string or IRI, as the parser itself has already moved past it.
void ReaderState::unterminated(std::string_view message) const {
    throw SyntaxError{offsetOf(tokenStart_ ? tokenStart_ : begin_), std::string(message)};
}

// Gives null until the first loop of finish() has filled in resolved.
const Node *ReaderState::resolvePending(const Node *node) {
    return pending_[pendingByNode_.at(node)].resolved;
}

void ReaderState::finish() {
    if (pending_.empty())
        return;
    // All names are resolved before any triple is touched, so a missing prefix throws without
    // leaving some triples rewritten. A prefix declared several times after the use counts with
    // its last IRI.
    for (PendingName &name : pending_) {
        const auto found = prefixes_.find(name.prefix);
        if (found == prefixes_.end()) {
            std::string message = name.prefix.empty()
                                      ? std::string(undefinedBase)
                                      : std::string(undefinedNamespace) + name.prefix +
                                            std::string(undefinedNamespaceEnd);
            throw SyntaxError{name.offset, message + name.written + ")"};
        }
        name.resolved = interner_.uri(found->second + name.local);
    }
    std::vector<Triple> &items = triples_.items();
    // Triples that were in the set before this text are skipped.
    for (std::size_t i = firstTriple_; i < items.size(); ++i) {
        Triple &t = items[i];
        if (nodeOf(t.sub)->pending)
            t.sub = TermAccess::uriRef(detail::retained(resolvePending(nodeOf(t.sub))));
        if (nodeOf(t.pre)->pending)
            t.pre = TermAccess::uriRef(detail::retained(resolvePending(nodeOf(t.pre))));
        const Node *obj = nodeOf(t.obj);
        if (obj->pending) {
            t.obj = TermAccess::term(detail::retained(resolvePending(obj)));
        } else if (const Node *type = obj->datatype(); type && type->pending) {
            // A literal holds its datatype, so one with a placeholder type is built anew with the
            // same value.
            const Node *typed = interner_.literal(obj->value(), resolvePending(type), {});
            t.obj = TermAccess::term(detail::retained(typed));
        }
    }
}

ReadResult read(std::string_view text, const Context &ctx, std::string_view base,
                detail::TripleSet &triples, ParseOptions options) {
    // Has to come before parsing, since the grammar's byte runs accept non-ASCII bytes unchecked.
    if (const std::size_t bad = findInvalidUtf8(text); bad != std::string_view::npos)
        throw errorAt(text, bad, invalidUtf8);
    const std::size_t first = triples.size();
    // Room for a triple per 16 bytes of text, more than a text of short
    // statements holds, so that a long text is not copied while its vector
    // grows (for a while the copy and the original would both be held).
    // Pages of a large reservation that stay unused cost no memory.
    std::vector<Triple> &items = triples.items();
    if (const std::size_t room = first + text.size() / 16; room > items.capacity()) {
        // Growing to at least double keeps many short texts read into one set from reallocating
        // each time. With 10 triples present and 1600 bytes of text, room is 110: a capacity of 40
        // becomes 110, and one of 100 becomes 200.
        items.reserve(std::max(room, items.capacity() * 2));
        detail::adviseHugePages(items.data() + first, (items.capacity() - first) * sizeof(Triple));
    }
    ReadResult result;
    {
        ReaderState state(text, ctx, std::string(base), triples, options);
        try {
            // Lazy tracking keeps just the byte position during the parse, which is all errorAt()
            // needs.
            memory_input<tracking_mode::lazy, eol::lf_crlf> in(text.data(), text.size(), "");
            parse<start, action, control>(in, state);
            // Inside the try block because an undeclared prefix is reported from here as a
            // SyntaxError.
            state.finish();
        } catch (const parse_error &e) {
            throw errorAt(text, e.positions().empty() ? 0 : e.positions().front().byte,
                          e.message());
        } catch (const SyntaxError &e) {
            throw errorAt(text, e.offset, e.message);
        }
        result = {std::move(state.ctx()), state.usedTypeKeyword()};
    }
    // The interner has gone: the triples alone hold the terms now.
    triples.dedupe(first);
    return result;
}

void checkSyntax(std::string_view text) {
    if (const std::size_t bad = findInvalidUtf8(text); bad != std::string_view::npos)
        throw errorAt(text, bad, invalidUtf8);
    try {
        memory_input<tracking_mode::lazy, eol::lf_crlf> in(text.data(), text.size(), "");
        // No state is passed and no terms are built, so what only the reader notices, such as an
        // undeclared prefix, passes this check.
        parse<start, depth_action, must_if<errors>::control>(in);
    } catch (const parse_error &e) {
        throw errorAt(text, e.positions().empty() ? 0 : e.positions().front().byte, e.message());
    }
}

} // namespace rdf::turtle

namespace rdf {

// Parses the whole text first, so a syntax error throws before anything is blanked. Bytes are then
// overwritten one for one and line breaks kept, so byte offsets and line numbers still match the
// original.
std::string blankOutBlankNodes(std::string_view text) {
    using namespace turtle;
    if (const std::size_t bad = findInvalidUtf8(text); bad != std::string_view::npos)
        throw errorAt(text, bad, invalidUtf8);
    BlankRanges st{text.data(), {}};
    try {
        memory_input<tracking_mode::lazy, eol::lf_crlf> in(text.data(), text.size(), "");
        parse<start, blank_action, must_if<errors>::control>(in, st);
    } catch (const parse_error &e) {
        throw errorAt(text, e.positions().empty() ? 0 : e.positions().front().byte, e.message());
    }
    std::string out(text);
    // Overlapping ranges do no harm, as blanking a byte twice gives the same result.
    for (const auto &[from, to] : st.ranges) {
        for (std::size_t i = from; i < to; ++i) {
            if (out[i] != '\n' && out[i] != '\r')
                out[i] = ' ';
        }
    }
    return out;
}

// The rule must reach the end of the text: "a.b" and the empty text pass, while "a." fails because
// a dot needs a name character after it. It has no must<>, so a mismatch returns false and does
// not throw.
bool isLocalName(std::string_view text) {
    tao::pegtl::memory_input<> in(text.data(), text.size(), "");
    return tao::pegtl::parse<turtle::raw_local>(in);
}

} // namespace rdf
