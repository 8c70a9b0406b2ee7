#pragma once

namespace rdf::detail {

// Whether a Turtle IRI may not hold the character as written (IRIREF's
// excluded class [#x00-#x20<>"{}|^`\]): the writer escapes these, the reader
// refuses them, also when an escape names one.
constexpr bool isOutsideIri(char32_t c) {
    switch (c) {
    case '<':
    case '>':
    case '"':
    case '{':
    case '}':
    case '|':
    case '^':
    case '`':
    case '\\':
        return true;
    default:
        return c <= 0x20;
    }
}

} // namespace rdf::detail
