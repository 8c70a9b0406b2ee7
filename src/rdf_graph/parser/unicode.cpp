/*
 * Checks UTF-8 text, counts and encodes code points, and decodes the backslash escapes of text
 * whose form the grammar has checked. The two decoders work alike: they find the next backslash,
 * append the plain run before it in one piece, handle the escape and go on behind it. A numeric
 * escape is gathered with hexValue and tested by appendUnescaped before appendUtf8 writes it. No
 * state is kept between calls; output is appended to the caller's string.
 */
#include "unicode.h"

#include "../src/iri_chars.h"

#include <cstdint>
#include <cstring>

namespace rdf::turtle {
namespace {

// Expects a hex digit: whatever is not 0-9 or a-f is computed as if it were A-F.
std::uint32_t hexValue(char c) {
    if (c >= '0' && c <= '9')
        return std::uint32_t(c - '0');
    if (c >= 'a' && c <= 'f')
        return std::uint32_t(c - 'a' + 10);
    return std::uint32_t(c - 'A' + 10);
}

bool isContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

} // namespace

std::size_t findInvalidUtf8(std::string_view text) noexcept {
    const auto *bytes = reinterpret_cast<const unsigned char *>(text.data());
    const std::size_t size = text.size();
    std::size_t i = 0;
    while (i < size) {
        // Eight ASCII bytes at a time.
        if (size - i >= 8) {
            std::uint64_t word;
            std::memcpy(&word, bytes + i, 8);
            // A clear top bit in all eight bytes means plain ASCII; the test does not depend on
            // byte order.
            if ((word & 0x8080808080808080ULL) == 0) {
                i += 8;
                continue;
            }
        }
        const unsigned char c = bytes[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t length;
        // Four lead bytes narrow this range: E0 80 and F0 80 would open overlong forms, ED A0 is
        // where the surrogates begin (U+D800), and F4 90 would pass U+10FFFF.
        unsigned char low = 0x80, high = 0xBF; // bounds of the second byte
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            if (c == 0xE0)
                low = 0xA0;
            else if (c == 0xED)
                high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0)
                low = 0x90;
            else if (c == 0xF4)
                high = 0x8F;
        } else {
            return i;
        }
        // The length is tested first, so a sequence cut off by the end of the text is reported
        // without reading past it.
        if (size - i < length || bytes[i + 1] < low || bytes[i + 1] > high)
            return i;
        for (std::size_t k = 2; k < length; ++k) {
            if (!isContinuation(bytes[i + k]))
                return i;
        }
        i += length;
    }
    return std::string_view::npos;
}

// Counts the bytes that are not continuations, so C3 A9 (U+00E9) adds one.
std::size_t countCodePoints(std::string_view text) noexcept {
    std::size_t count = 0;
    for (char c : text)
        count += !isContinuation(static_cast<unsigned char>(c));
    return count;
}

// The branch fixes the sequence length: U+20AC takes the third and gives E2 82 AC. The caller must
// pass a scalar value, since no branch tests for one.
void appendUtf8(std::string &out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(char(cp));
    } else if (cp < 0x800) {
        out.push_back(char(0xC0 | (cp >> 6)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(char(0xE0 | (cp >> 12)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (cp >> 18)));
        out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    }
}

EscapeFault appendUnescaped(std::string &out, std::string_view text, bool inIri) {
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t backslash = text.find('\\', i);
        if (backslash == std::string_view::npos) {
            out.append(text.substr(i));
            break;
        }
        out.append(text.substr(i, backslash - i));
        const char kind = text[backslash + 1];
        if (kind == 'u' || kind == 'U') {
            const std::size_t digits = kind == 'u' ? 4 : 8;
            std::uint32_t cp = 0;
            // Eight digits fill the 32 bits exactly, so no shift drops one.
            for (std::size_t k = 0; k < digits; ++k)
                cp = (cp << 4) | hexValue(text[backslash + 2 + k]);
            // On a fault, out keeps what was appended before the escape.
            if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
                return {EscapeFault::InvalidCodePoint, backslash};
            if (inIri && detail::isOutsideIri(cp))
                return {EscapeFault::NotInIri, backslash};
            appendUtf8(out, cp);
            i = backslash + 2 + digits;
            continue;
        }
        switch (kind) {
        case 't':
            out.push_back('\t');
            break;
        case 'b':
            out.push_back('\b');
            break;
        case 'n':
            out.push_back('\n');
            break;
        case 'r':
            out.push_back('\r');
            break;
        case 'f':
            out.push_back('\f');
            break;
        default: // " ' and backslash
            out.push_back(kind);
        }
        // Skips both bytes, so the second of two backslashes cannot open another escape.
        i = backslash + 2;
    }
    return {};
}

void appendLocalName(std::string &out, std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t backslash = text.find('\\', i);
        if (backslash == std::string_view::npos) {
            out.append(text.substr(i));
            return;
        }
        out.append(text.substr(i, backslash - i));
        // The escaped character stands for itself: a\-b becomes a-b.
        out.push_back(text[backslash + 1]);
        i = backslash + 2;
    }
}

} // namespace rdf::turtle
