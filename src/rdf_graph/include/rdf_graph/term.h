#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace rdf {

class Literal;
class Namespace;
class URIRef;

namespace detail {
struct Node;
struct TermAccess;

void retain(const Node *node) noexcept;
void release(const Node *node) noexcept;

// A counted reference to the shared, immutable body of a term.
class NodeRef {
public:
    NodeRef() noexcept = default;
    explicit NodeRef(const Node *adopted) noexcept
        : node_(adopted) {}
    NodeRef(const NodeRef &other) noexcept
        : node_(other.node_) {
        if (node_)
            retain(node_);
    }
    NodeRef(NodeRef &&other) noexcept
        : node_(std::exchange(other.node_, nullptr)) {}
    NodeRef &operator=(const NodeRef &other) noexcept {
        NodeRef copy(other);
        std::swap(node_, copy.node_);
        return *this;
    }
    NodeRef &operator=(NodeRef &&other) noexcept {
        std::swap(node_, other.node_);
        return *this;
    }
    ~NodeRef() {
        if (node_)
            release(node_);
    }

    const Node *get() const noexcept { return node_; }
    explicit operator bool() const noexcept { return node_ != nullptr; }

private:
    const Node *node_ = nullptr;
};
} // namespace detail

// An RDF term: an IRI (URIRef) or a literal (Literal). Terms are immutable values;
// copies share one body, so they are cheap to copy and safe to share between
// threads. A moved-from term may only be assigned to or destroyed.
class Term {
public:
    enum class Kind { UriRef, Literal };

    Kind kind() const noexcept;
    bool isUriRef() const noexcept { return kind() == Kind::UriRef; }
    bool isLiteral() const noexcept { return kind() == Kind::Literal; }

    // The IRI text or the literal's lexical form (UTF-8), valid while the term lives.
    std::string_view value() const noexcept;

    // Throw rdf::Error when the term is of the other kind.
    URIRef toUriRef() const;
    Literal toLiteral() const;

    // "URIRef(<value>)", "Literal(<value>, datatype: URIRef(<iri>))" or
    // "Literal(<value>, lang: <tag>)".
    std::string toString() const;
    std::size_t hash() const noexcept;

    friend bool operator==(const Term &a, const Term &b) noexcept;

protected:
    explicit Term(detail::NodeRef node) noexcept
        : node_(std::move(node)) {}

    detail::NodeRef node_;
    friend struct detail::TermAccess;
};

// An IRI, kept exactly as written: relative IRIs stay relative and nothing is
// normalised. Graph::resolve() gives the absolute form.
class URIRef : public Term {
public:
    // Logs a warning through the "term" logger when the text is not an http(s) URI.
    explicit URIRef(std::string_view value);

    // True for an RFC 3986 URI whose scheme begins with "http".
    static bool isValidUri(std::string_view text);
    void checkUri() const;

    // value joined to local with at most one "/" between them.
    URIRef slash(std::string_view local) const;
    bool inNamespace(const Namespace &ns) const;

private:
    explicit URIRef(detail::NodeRef node) noexcept
        : Term(std::move(node)) {}
    friend struct detail::TermAccess;
};

// A literal with exactly one of a datatype and a language tag.
class Literal : public Term {
public:
    // Without datatype and language tag, the datatype is inferred from the value:
    // xsd:int, xsd:float, xsd:dateTime, xsd:dateTimeStamp or xsd:string.
    explicit Literal(std::string_view value);
    Literal(std::string_view value, const URIRef &datatype);
    // Throws rdf::Error when both are given. An empty language tag counts as absent.
    Literal(std::string_view value, std::optional<URIRef> datatype,
            std::optional<std::string_view> lang);

    static Literal withLang(std::string_view value, std::string_view lang) {
        return Literal(value, std::nullopt, lang);
    }

    std::optional<URIRef> datatype() const;
    std::optional<std::string_view> lang() const;

    // The Turtle form: "value"@lang, "value"^^xsd:name or owl:name (an OWL datatype
    // with an empty value). Throws rdf::Error for any other datatype.
    std::string toTtl() const;

private:
    explicit Literal(detail::NodeRef node) noexcept
        : Term(std::move(node)) {}
    friend struct detail::TermAccess;
};

} // namespace rdf

template<>
struct std::hash<rdf::Term> {
    std::size_t operator()(const rdf::Term &term) const noexcept { return term.hash(); }
};
template<>
struct std::hash<rdf::URIRef> {
    std::size_t operator()(const rdf::URIRef &term) const noexcept { return term.hash(); }
};
template<>
struct std::hash<rdf::Literal> {
    std::size_t operator()(const rdf::Literal &term) const noexcept { return term.hash(); }
};
