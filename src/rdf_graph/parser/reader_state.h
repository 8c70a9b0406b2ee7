#pragma once

#include "../src/interner.h"
#include "../src/triple_set.h"

#include "rdf_graph/graph.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace rdf::turtle {

struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept {
        return std::hash<std::string_view>{}(text);
    }
};
template<typename Value>
using TextMap = std::unordered_map<std::string, Value, TextHash, std::equal_to<>>;

// An error found by an action, at a byte offset of the text.
struct SyntaxError {
    std::size_t offset;
    std::string message;
};

// What the actions build while a text is read: the prefixes in effect, the
// context the graph takes over at the end, and the triples, which are appended
// to the graph's set (the caller removes them again on failure).
//
// Blank nodes and collections are refused, or with skipBlankNodeStatements read
// as a null term, and a statement with a null subject or object is left out.
// Every statement inside a property list has the list's node as subject, and
// every item of a collection is the object of a list node, so only the
// statement around the outermost list or collection needs its subject and
// predicate kept.
class ReaderState {
public:
    // Property lists and collections nest at most this deep together, which
    // bounds the parser's recursion.
    static constexpr std::size_t maxNestingDepth = 64;

    ReaderState(std::string_view text, const Context &ctx, std::string base,
                detail::TripleSet &triples, ParseOptions options);

    // Called by the actions with the matched bytes.
    void iriRef(const char *begin, const char *end);
    void prefixedName(const char *begin, const char *end);
    void typeKeyword();
    void stringBody(const char *begin, const char *end);
    void langTag(const char *begin, const char *end);
    void datatype();
    void rdfLiteral();
    void numericLiteral(const char *begin, const char *end, const URIRef &type);
    void booleanLiteral(const char *begin, const char *end);
    void subject() { subject_ = term_; }
    void verb() { predicate_ = term_; }
    void object();
    void declaredPrefix(const char *begin, const char *end);
    void prefixDirective();
    void baseDirective();
    [[noreturn]] void refuse(const char *at, std::string_view message) const;
    void blankNode(const char *at);
    // A property list or a collection begins or ends; refusal is the message
    // when blank nodes are refused.
    void openNested(const char *at, std::string_view refusal);
    void closeNested();

    // Where a string or IRI began, for the message of one left open.
    void tokenStart(const char *at) { tokenStart_ = at; }
    [[noreturn]] void unterminated(std::string_view message) const;

    // Resolves the names whose prefix was declared after their use.
    void finish();

    Context &ctx() { return ctx_; }
    bool usedTypeKeyword() const { return usedTypeKeyword_; }

private:
    struct PendingName {
        std::string written;
        std::string prefix;
        std::string local;
        std::size_t offset;
        const detail::Node *node;
        const detail::Node *resolved = nullptr;
    };

    std::size_t offsetOf(const char *at) const { return std::size_t(at - begin_); }
    const detail::Node *resolvePending(const detail::Node *node);

    const char *begin_;
    detail::Interner interner_;
    detail::TripleSet &triples_;
    std::size_t firstTriple_;
    TextMap<std::string> prefixes_; // without ":" -> IRI
    Context ctx_;
    std::string base_; // the document's address, then the text's last @base
    bool baseDeclared_ = false;
    bool usedTypeKeyword_ = false;
    bool skipBlankNodes_;
    std::size_t nestingDepth_ = 0;

    // Borrowed from interner_, which keeps them alive.
    const detail::Node *subject_ = nullptr;
    const detail::Node *predicate_ = nullptr;
    const detail::Node *term_ = nullptr;
    const detail::Node *datatype_ = nullptr;
    const detail::Node *outerSubject_ = nullptr; // around the outermost list or collection
    const detail::Node *outerPredicate_ = nullptr;
    std::string text_;       // a decoded IRI or name
    std::string valueText_;  // a decoded string
    std::string_view value_; // the last string's value, in the text or in valueText_
    std::string lang_;
    bool hasLang_ = false;
    std::string declaredPrefix_;
    const char *tokenStart_ = nullptr;

    std::vector<PendingName> pending_;
    TextMap<std::size_t> pendingByName_;
    std::unordered_map<const detail::Node *, std::size_t> pendingByNode_;
    std::vector<detail::NodeRef> pendingNodes_;
};

} // namespace rdf::turtle
