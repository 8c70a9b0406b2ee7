#include "rdf_graph/escape.h"

#include "iri_chars.h"
#include "writer.h"

namespace rdf {
namespace {

const char hexDigits[] = "0123456789ABCDEF";

void appendUnicodeEscape(std::string &out, unsigned char c) {
    out.append("\\u00");
    out.push_back(hexDigits[c >> 4]);
    out.push_back(hexDigits[c & 0xF]);
}

bool needsStringEscape(unsigned char c) {
    return c < 0x20 || c == 0x7F || c == '"' || c == '\\';
}

bool needsIriEscape(unsigned char c) {
    return detail::isOutsideIri(c);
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

template<typename Needs, typename Write>
void appendEscaped(std::string &out, std::string_view text, Needs needs, Write write) {
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (!needs(c))
            continue;
        out.append(text.substr(run, i - run));
        write(out, c);
        run = i + 1;
    }
    out.append(text.substr(run));
}

} // namespace

namespace detail {

void appendEscapedString(std::string &out, std::string_view text) {
    appendEscaped(out, text, needsStringEscape, appendStringEscape);
}

void appendEscapedIri(std::string &out, std::string_view iri) {
    appendEscaped(out, iri, needsIriEscape, appendUnicodeEscape);
}

} // namespace detail

std::string escapeString(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    detail::appendEscapedString(out, text);
    return out;
}

std::string escapeIri(std::string_view iri) {
    std::string out;
    out.reserve(iri.size());
    detail::appendEscapedIri(out, iri);
    return out;
}

} // namespace rdf
