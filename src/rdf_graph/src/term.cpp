/*
 * Implements terms as handles on immutable, reference-counted bodies, and decides which datatype a
 * plain literal gets. A constructor computes the hash, has allocate() lay out header, value and
 * tag in one piece of memory, and adopts the body's first reference; copies and conversions share
 * the body. Equality and hash go by content, so separate bodies may stand for the same term.
 * Literals given neither datatype nor language pass through the text scanners, which try integer,
 * floating point and date in turn and fall back to string.
 */
#include "rdf_graph/term.h"

#include "constants.h"
#include "log_internal.h"
#include "node.h"
#include "node_blocks.h"
#include "writer.h"

#include "rdf_graph/error.h"
#include "rdf_graph/namespace.h"

#include <tao/pegtl.hpp>
#include <tao/pegtl/contrib/uri.hpp>

#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

namespace rdf {
namespace detail {

// Relaxed order is enough: the caller already has access to a living body, and the increment
// publishes no data.
void retain(const Node *node) noexcept {
    node->refs.fetch_add(1, std::memory_order_relaxed);
}

void release(const Node *node) noexcept {
    // Acquire and release order makes the other threads' earlier use of the body happen before the
    // last holder destroys it.
    if (node->refs.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    // A literal owns one reference to its datatype, given back here while the body can still be
    // read.
    if (const Node *datatype = node->datatype())
        release(datatype);
    // Size and shift come from the header, so they are read before the body is destroyed.
    const std::size_t bytes = node->bytes();
    const std::uint8_t shift = node->blockShift;
    node->~Node();
    NodeBlocks::free(const_cast<Node *>(node), bytes, shift);
}

namespace {
// Both halves of a 64-bit hash in 32 bits.
std::uint32_t folded(std::size_t h) noexcept {
    return std::uint32_t(h ^ (std::uint64_t(h) >> 32));
}
} // namespace

std::uint32_t hashUri(std::string_view value) noexcept {
    return folded(std::hash<std::string_view>{}(value));
}

// Mixes in the datatype's hash, not its address, so that equal literals whose datatypes lie in
// separate bodies hash alike, as sameTerm() requires. The added constants set literals apart from
// IRIs of the same text, and tagged literals from typed ones. lang is ignored when there is a
// datatype.
std::uint32_t hashLiteral(std::string_view value, const Node *datatype,
                          std::string_view lang) noexcept {
    std::size_t h = mixHash(std::hash<std::string_view>{}(value) + 0x51ed270b27f9e1b3ULL);
    if (datatype)
        return folded(mixHash(h ^ datatype->hash));
    return folded(mixHash(h ^ std::hash<std::string_view>{}(lang) ^ 0x2545f4914f6cdd1dULL));
}

namespace {
// With 8-byte words, "hi" tagged "en" takes 16 + 8 + 2 = 26 bytes, the tag lying in the word. A
// tag of 9 bytes or more goes behind the value instead and the word stays zero.
Node *allocate(NodeKind kind, std::string_view value, std::string_view lang, std::uint32_t hash,
               NodeBlocks *blocks) {
    // Both limits are tested before memory is taken, so a throw leaks nothing and the casts to the
    // header's narrower fields lose nothing.
    if (lang.size() > std::numeric_limits<std::uint16_t>::max())
        throw Error(std::string(constants::langTooLong));
    if (value.size() >= std::numeric_limits<std::uint32_t>::max())
        throw Error(std::string(constants::valueTooLong));
    const bool literal = kind == NodeKind::Literal;
    const bool longTag = lang.size() > Node::wordSize;
    const std::size_t head = sizeof(Node) + (literal ? Node::wordSize : 0);
    const std::size_t bytes = head + value.size() + (longTag ? lang.size() : 0);
    std::uint8_t shift = 0;
    void *memory = blocks ? blocks->allocate(bytes, shift) : ::operator new(bytes);
    Node *node = new (memory) Node;
    node->refs.store(1, std::memory_order_relaxed);
    node->kind = kind;
    node->pending = false;
    node->blockShift = shift & 0x7F;
    node->langSize = static_cast<std::uint16_t>(lang.size());
    node->valueSize = std::uint32_t(value.size());
    node->hash = hash;
    char *word = reinterpret_cast<char *>(node + 1);
    if (literal) {
        // With neither tag nor datatype, datatype() reads this word as a null pointer.
        std::memset(word, 0, Node::wordSize);
        if (!lang.empty() && !longTag)
            std::memcpy(word, lang.data(), lang.size());
    }
    char *chars = reinterpret_cast<char *>(node) + head;
    // An empty view may hold a null pointer, which memcpy must not get even for zero bytes.
    if (!value.empty())
        std::memcpy(chars, value.data(), value.size());
    if (longTag)
        std::memcpy(chars + value.size(), lang.data(), lang.size());
    return node;
}
} // namespace

const Node *newUri(std::string_view value, std::uint32_t hash, bool pending, NodeBlocks *blocks) {
    Node *node = allocate(NodeKind::UriRef, value, {}, hash, blocks);
    node->pending = pending;
    return node;
}

// hash must be what hashLiteral() gives for the same arguments, or tables and sameTerm() miss
// equal terms. A datatype wins over lang, which keeps the rule that a body has one or the other.
const Node *newLiteral(std::string_view value, const Node *datatype, std::string_view lang,
                       std::uint32_t hash, NodeBlocks *blocks) {
    Node *node =
        allocate(NodeKind::Literal, value, datatype ? std::string_view() : lang, hash, blocks);
    if (datatype) {
        retain(datatype);
        // Copied bytewise because a body in a block is aligned to 4 bytes, which may be too little
        // for a pointer.
        std::memcpy(reinterpret_cast<char *>(node + 1), &datatype, sizeof datatype);
    }
    return node;
}

// The cheap tests come first: unequal hashes settle most unequal pairs without reading the text,
// while equal hashes prove nothing, so the value is still compared. Datatypes are compared as
// terms, since equal ones may lie in separate bodies.
bool sameTerm(const Node *a, const Node *b) noexcept {
    if (a == b)
        return true;
    if (a->kind != b->kind || a->hash != b->hash || a->value() != b->value())
        return false;
    if (a->kind == NodeKind::UriRef)
        return true;
    const Node *aType = a->datatype();
    const Node *bType = b->datatype();
    if ((aType == nullptr) != (bType == nullptr))
        return false;
    if (aType)
        return sameTerm(aType, bType);
    return a->lang() == b->lang();
}

// The costly parse is skipped while no handler is set. A bad IRI is only reported; the term exists
// either way.
void checkUriText(std::string_view value) {
    if (logEnabled() && !URIRef::isValidUri(value))
        log(LogLevel::Warning, constants::termLogger, constants::invalidUriWarning);
}

} // namespace detail

namespace {
using detail::Node;
using detail::NodeKind;
using detail::NodeRef;

NodeRef makeUriNode(std::string_view value) {
    return NodeRef(detail::newUri(value, detail::hashUri(value)));
}

NodeRef makeLiteralNode(std::string_view value, const Node *datatype, std::string_view lang) {
    return NodeRef(
        detail::newLiteral(value, datatype, lang, detail::hashLiteral(value, datatype, lang)));
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Serves the datatype tests alone; the literal keeps its blanks.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

int hexValue(char c) {
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// An optional sign, then decimal digits or "0x" and hex digits, fitting 64 signed bits.
bool isIntegerText(std::string_view text) {
    text = trimmed(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    std::uint64_t base = 10;
    // More than two characters are required, so a bare "0x" stays decimal and fails at the "x".
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty())
        return false;
    // The negative range reaches one further: 9223372036854775808 fits only with a minus sign.
    const std::uint64_t limit =
        std::uint64_t(std::numeric_limits<std::int64_t>::max()) + (negative ? 1 : 0);
    std::uint64_t value = 0;
    for (char c : text) {
        const int digit = base == 16 ? hexValue(c) : (isDigit(c) ? c - '0' : -1);
        if (digit < 0)
            return false;
        // Tests before multiplying, so value cannot overflow. With value 922337203685477580 and
        // the positive limit, digit 7 passes, but digit 8 gives (limit - 8) / 10 =
        // 922337203685477579 and is refused.
        if (value > (limit - std::uint64_t(digit)) / base)
            return false;
        value = value * base + std::uint64_t(digit);
    }
    return true;
}

// Sign, digits with an optional fraction and exponent, or NaN / Infinity.
bool isDoubleText(std::string_view text) {
    text = trimmed(text);
    if (!text.empty() && (text.front() == '+' || text.front() == '-'))
        text.remove_prefix(1);
    if (text == "NaN" || text == "Infinity")
        return true;
    std::size_t i = 0;
    std::size_t digits = 0;
    while (i < text.size() && isDigit(text[i]))
        ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i]))
            ++i, ++digits;
    }
    // Digits on either side of the point count together, so ".5" and "5." pass but "." does not.
    if (digits == 0)
        return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        const std::size_t start = i;
        while (i < text.size() && isDigit(text[i]))
            ++i;
        if (i == start)
            return false;
    }
    return i == text.size();
}

// Matches ISO 8601 style dates and times in which most separators may be left out. It checks the
// shape alone: month 13 or hour 99 pass.
class DateTimeScanner {
public:
    explicit DateTimeScanner(std::string_view text)
        : text_(text) {}

    bool matches() {
        // Without separators the year's length is unclear, so the longest is tried first.
        // "20240131" fails with six digits (202401, 31, then nothing) and with five (20240, 13,
        // 1), and matches with four.
        for (std::size_t yearDigits = 6; yearDigits >= 4; --yearDigits) {
            pos_ = 0;
            if (matchFrom(yearDigits))
                return true;
        }
        return false;
    }

private:
    bool peek(char c) const { return pos_ < text_.size() && text_[pos_] == c; }
    bool take(char c) {
        if (!peek(c))
            return false;
        ++pos_;
        return true;
    }
    bool digits(std::size_t count) {
        if (text_.size() - pos_ < count)
            return false;
        for (std::size_t i = 0; i < count; ++i) {
            if (!isDigit(text_[pos_ + i]))
                return false;
        }
        pos_ += count;
        return true;
    }
    bool atEnd() const { return pos_ == text_.size(); }

    // The date, an optional time and, after a time, an optional zone.
    bool matchFrom(std::size_t yearDigits) {
        if (!take('+'))
            take('-');
        if (!digits(yearDigits))
            return false;
        take('-');
        if (!digits(2))
            return false;
        take('-');
        if (!digits(2))
            return false;
        if (atEnd())
            return true;
        if (!take('T') && !take(' '))
            return false;
        if (!digits(2))
            return false;
        // Minutes and seconds are optional. When two digits do not follow, the position goes back
        // to before the colon, so that in "T10-05" the "-05" can be read as the zone.
        const std::size_t beforeMinutes = pos_;
        take(':');
        if (digits(2)) {
            const std::size_t beforeSeconds = pos_;
            take(':');
            if (digits(2)) {
                if (take('.') || take(',')) {
                    if (!digits(1))
                        return false;
                    while (digits(1)) {
                    }
                }
            } else {
                pos_ = beforeSeconds;
            }
        } else {
            pos_ = beforeMinutes;
        }
        if (atEnd())
            return true;
        take(' ');
        if (take('Z') || take('z'))
            return atEnd();
        if (!take('+') && !take('-'))
            return false;
        if (!digits(2))
            return false;
        if (atEnd())
            return true;
        take(':');
        return digits(2) && atEnd();
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

// Blanks are not trimmed here, unlike in the number tests, so a date with a leading blank becomes
// a string.
bool isDateTimeText(std::string_view text) {
    return DateTimeScanner(text).matches();
}

// The order decides for texts that fit several forms: "20240131" is an integer, not a date, and
// "1.5" a float. A date text gets dateTimeStamp when it ends in a capital Z, and dateTime
// otherwise.
const URIRef &inferredDatatype(std::string_view value) {
    if (isIntegerText(value))
        return XSD::int_();
    if (isDoubleText(value))
        return XSD::float_();
    if (isDateTimeText(value))
        return value.ends_with('Z') ? XSD::dateTimeStamp() : XSD::dateTime();
    return XSD::string();
}

NodeRef makeLiteral(std::string_view value, const std::optional<URIRef> &datatype,
                    std::optional<std::string_view> lang) {
    // An empty language tag counts as none, so it does not clash with a datatype, and without one
    // the datatype is inferred.
    if (lang && lang->empty())
        lang.reset();
    if (datatype && lang)
        throw Error(std::string(constants::literalLangAndDatatype));
    if (lang)
        return makeLiteralNode(value, nullptr, *lang);
    const URIRef &type = datatype ? *datatype : inferredDatatype(value);
    return makeLiteralNode(value, detail::TermAccess::node(type), {});
}

// The end of input is part of the rule; otherwise a valid beginning followed by other text would
// match.
struct ValidUri : tao::pegtl::seq<tao::pegtl::uri::URI, tao::pegtl::eof> {};

} // namespace

Term::Kind Term::kind() const noexcept {
    return node_.get()->kind == NodeKind::UriRef ? Kind::UriRef : Kind::Literal;
}

std::string_view Term::value() const noexcept {
    return node_.get()->value();
}

// The result shares this term's body, so nothing is copied and the IRI is not checked again. A
// literal throws.
URIRef Term::toUriRef() const {
    if (!isUriRef())
        throw Error(std::string(constants::notAnIri));
    return detail::TermAccess::uriRef(node_);
}

Literal Term::toLiteral() const {
    if (!isLiteral())
        throw Error(std::string(constants::notALiteral));
    return detail::TermAccess::literal(node_);
}

std::string Term::toString() const {
    const Node *node = node_.get();
    std::string text;
    if (node->kind == NodeKind::UriRef) {
        text.append("URIRef(").append(node->value()).append(")");
    } else if (const Node *datatype = node->datatype()) {
        text.append("Literal(").append(node->value()).append(", datatype: URIRef(");
        text.append(datatype->value()).append("))");
    } else {
        text.append("Literal(").append(node->value()).append(", lang: ");
        text.append(node->lang()).append(")");
    }
    return text;
}

std::size_t Term::hash() const noexcept {
    return node_.get()->hash;
}

bool operator==(const Term &a, const Term &b) noexcept {
    return detail::sameTerm(a.node_.get(), b.node_.get());
}

URIRef::URIRef(std::string_view value)
    : Term(makeUriNode(value)) {
    checkUri();
}

bool URIRef::isValidUri(std::string_view text) {
    // A quick refusal before the grammar runs; it also limits validity to texts that begin with
    // "http", whatever other schemes the grammar knows.
    if (!text.starts_with("http"))
        return false;
    try {
        tao::pegtl::memory_input<> in(text.data(), text.size(), "");
        return tao::pegtl::parse<ValidUri>(in);
    } catch (const tao::pegtl::parse_error &) {
        return false;
    }
}

void URIRef::checkUri() const {
    detail::checkUriText(value());
}

URIRef URIRef::slash(std::string_view local) const {
    const std::string_view base = value();
    std::string joined(base);
    if (local.starts_with('/') && base.ends_with('/'))
        joined.append(local.substr(1));
    else if (!local.starts_with('/') && !base.ends_with('/') && !base.ends_with('#'))
        joined.append("/").append(local);
    else
        joined.append(local);
    return URIRef(joined);
}

// A plain text prefix test; the namespace itself also counts as inside.
bool URIRef::inNamespace(const Namespace &ns) const {
    return value().starts_with(ns.ns());
}

Literal::Literal(std::string_view value)
    : Term(makeLiteral(value, std::nullopt, std::nullopt)) {}

Literal::Literal(std::string_view value, const URIRef &datatype)
    : Term(makeLiteral(value, datatype, std::nullopt)) {}

Literal::Literal(std::string_view value, std::optional<URIRef> datatype,
                 std::optional<std::string_view> lang)
    : Term(makeLiteral(value, datatype, lang)) {}

std::optional<URIRef> Literal::datatype() const {
    const Node *type = node_.get()->datatype();
    if (!type)
        return std::nullopt;
    // The literal keeps its own reference to the datatype, so the returned term needs one more.
    return detail::TermAccess::uriRef(detail::retained(type));
}

// The view points into the body and is valid only while some term holds that body.
std::optional<std::string_view> Literal::lang() const {
    if (node_.get()->datatype())
        return std::nullopt;
    return node_.get()->lang();
}

// Uses "xsd:" and "owl:" as if bound, so the text needs those prefixes declared wherever it is
// placed. Throws for a datatype that appendLiteral() cannot write.
std::string Literal::toTtl() const {
    return detail::literalTurtle(*this, true, true);
}

} // namespace rdf
