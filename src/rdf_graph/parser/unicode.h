#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace rdf::turtle {

// Offset of the first byte that starts no well-formed UTF-8 sequence (overlong
// forms, surrogates and code points above U+10FFFF included), or npos.
std::size_t findInvalidUtf8(std::string_view text) noexcept;

// Number of code points in a well-formed UTF-8 text.
std::size_t countCodePoints(std::string_view text) noexcept;

void appendUtf8(std::string &out, char32_t codePoint);

// What appendUnescaped found wrong with an escape, and where in the text.
struct EscapeFault {
    enum Kind {
        None,
        InvalidCodePoint, // names no Unicode scalar value
        NotInIri,         // names a character that an IRI may not hold
    };
    Kind kind = None;
    std::size_t offset = 0;
    explicit operator bool() const { return kind != None; }
};

// Appends text with its ECHAR and UCHAR escapes decoded (the grammar has checked
// their form). In an IRI (only UCHAR there) an escape may not name a character
// that the IRI could not hold as written: a control character, a blank,
// <, >, ", {, }, |, ^, ` or \. Answers the first faulty escape.
EscapeFault appendUnescaped(std::string &out, std::string_view text, bool inIri = false);

// Appends a local name with its backslash escapes (PN_LOCAL_ESC) removed.
void appendLocalName(std::string &out, std::string_view text);

} // namespace rdf::turtle
