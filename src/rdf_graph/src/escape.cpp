/*
 * Prepares text for Turtle output: strings are escaped, while IRIs are only checked and refused
 * with an Error if they hold a forbidden character. Both paths classify bytes through tables built
 * at compile time. The string path first passes over harmless words eight bytes at a time and
 * copies unchanged runs in one piece. The functions that return a string wrap the appending ones.
 */
#include "rdf_graph/escape.h"

#include "byte_words.h"
#include "iri_chars.h"

#include "rdf_graph/error.h"

#include <algorithm>
#include <array>

namespace rdf {
namespace {

const char hexDigits[] = "0123456789ABCDEF";

void appendUnicodeEscape(std::string &out, unsigned char c) {
    out.append("\\u00");
    out.push_back(hexDigits[c >> 4]);
    out.push_back(hexDigits[c & 0xF]);
}

// Bytes the string escaper rewrites: controls, DEL, " and backslash.
constexpr auto needsStringEscape = [] {
    std::array<bool, 256> table{};
    for (unsigned c = 0; c < 256; ++c)
        table[c] = c < 0x20 || c == 0x7F || c == '"' || c == '\\';
    return table;
}();

// Words that may hold such a byte.
struct StringEscapes {
    // Must cover each byte that needsStringEscape marks, or skipWords would pass over one that
    // needs escaping.
    static constexpr std::uint64_t mayHold(std::uint64_t word) {
        using namespace detail::words;
        return byteBelow(word, 0x20) | byteIs(word, 0x7F) | byteIs(word, '"') |
               byteIs(word, '\\');
    }
};

constexpr auto outsideIri = [] {
    std::array<bool, 256> table{};
    for (unsigned c = 0; c < 256; ++c)
        table[c] = detail::isOutsideIri(c);
    return table;
}();

// The reader refuses these characters in an IRI, written or escaped alike.
[[noreturn]] void refuseIriCharacter(unsigned char c) {
    std::string shown;
    // Only printable characters are shown as themselves; a blank or control appears by number
    // alone, such as U+0020.
    if (c > 0x20 && c < 0x7F)
        shown.append(1, '"').append(1, char(c)).append("\" (");
    shown.append("U+00");
    shown.push_back(hexDigits[c >> 4]);
    shown.push_back(hexDigits[c & 0xF]);
    if (c > 0x20 && c < 0x7F)
        shown.push_back(')');
    throw Error("an IRI holds " + shown + ", which no Turtle IRI can hold");
}

void appendStringEscape(std::string &out, unsigned char c) {
    switch (c) {
    case '"':
        out.append("\\\"");
        break;
    case '\\':
        out.append("\\\\");
        break;
    case '\n':
        out.append("\\n");
        break;
    case '\r':
        out.append("\\r");
        break;
    case '\t':
        out.append("\\t");
        break;
    default:
        appendUnicodeEscape(out, c);
    }
}

} // namespace

void appendEscapedString(std::string &out, std::string_view text) {
    const char *p = text.data();
    const char *end = p + text.size();
    const char *run = p;
    while (p != end) {
        p = detail::words::skipWords<StringEscapes>(p, end);
        // Covers the word that stopped the skip, or the tail of fewer than eight bytes.
        const char *word = p + std::min<std::size_t>(8, std::size_t(end - p));
        for (; p != word; ++p) {
            const auto c = static_cast<unsigned char>(*p);
            if (!needsStringEscape[c])
                continue;
            // Bytes from run to p are unchanged and not yet written, so they go out before the
            // escape. For ab"c this appends ab, then the escaped quote, and run moves to c.
            out.append(run, p);
            appendStringEscape(out, c);
            run = p + 1;
        }
    }
    out.append(run, end);
}

void appendCheckedIri(std::string &out, std::string_view iri) {
    // The whole IRI is checked before anything is appended, so a refusal leaves out untouched.
    for (const char c : iri) {
        if (outsideIri[static_cast<unsigned char>(c)])
            refuseIriCharacter(static_cast<unsigned char>(c));
    }
    out.append(iri);
}

std::string escapeString(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    appendEscapedString(out, text);
    return out;
}

std::string checkedIri(std::string_view iri) {
    std::string out;
    appendCheckedIri(out, iri);
    return out;
}

} // namespace rdf
