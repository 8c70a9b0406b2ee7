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

// Appends text with its ECHAR and UCHAR escapes decoded (the grammar has checked
// their form). Returns the offset in text of an escape that names no Unicode
// scalar value, or npos.
std::size_t appendUnescaped(std::string &out, std::string_view text);

// Appends a local name with its backslash escapes (PN_LOCAL_ESC) removed.
void appendLocalName(std::string &out, std::string_view text);

} // namespace rdf::turtle
