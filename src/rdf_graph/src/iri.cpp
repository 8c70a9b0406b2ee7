/*
 * Resolves an IRI reference against a base: both are cut into five components, the result's
 * components are taken from one or the other or merged, and the pieces are joined again. The
 * components are views into the caller's text and must not outlive it. The has flags keep an empty
 * component apart from an absent one, so a lone trailing "?" survives. A reference with a scheme
 * of its own takes nothing from the base. No step checks characters or decodes percent escapes.
 */
#include "rdf_graph/iri.h"

namespace rdf {
namespace {

struct Parts {
    std::string_view scheme, authority, path, query, fragment;
    bool hasScheme = false, hasAuthority = false, hasQuery = false, hasFragment = false;
};

bool isAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Length of the scheme (without ":"), or 0 when the text starts with none.
std::size_t schemeLength(std::string_view iri) noexcept {
    if (iri.empty() || !isAlpha(iri[0]))
        return 0;
    for (std::size_t i = 1; i < iri.size(); ++i) {
        const char c = iri[i];
        if (c == ':')
            return i;
        // A character outside the scheme set before the first ":" ends the search, so "a/b:c" has
        // no scheme and counts as relative.
        if (!isAlpha(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.')
            return 0;
    }
    return 0;
}

Parts split(std::string_view iri) {
    Parts parts;
    if (const std::size_t length = schemeLength(iri)) {
        parts.hasScheme = true;
        parts.scheme = iri.substr(0, length);
        iri.remove_prefix(length + 1);
    }
    if (const std::size_t hash = iri.find('#'); hash != std::string_view::npos) {
        parts.hasFragment = true;
        parts.fragment = iri.substr(hash + 1);
        iri = iri.substr(0, hash);
    }
    if (const std::size_t question = iri.find('?'); question != std::string_view::npos) {
        parts.hasQuery = true;
        parts.query = iri.substr(question + 1);
        iri = iri.substr(0, question);
    }
    if (iri.starts_with("//")) {
        parts.hasAuthority = true;
        iri.remove_prefix(2);
        const std::size_t slash = iri.find('/');
        parts.authority = iri.substr(0, slash);
        iri = slash == std::string_view::npos ? std::string_view() : iri.substr(slash);
    }
    parts.path = iri;
    return parts;
}

// RFC 3986 section 5.2.4.
std::string removeDotSegments(std::string_view input) {
    std::string output;
    output.reserve(input.size());
    auto dropLastSegment = [&output] {
        const std::size_t slash = output.rfind('/');
        output.erase(slash == std::string::npos ? 0 : slash);
    };
    // Each pass shortens the input, so the loop ends. For "/a/b/../c" the output grows to "/a/b";
    // "/../c" then becomes "/c" and drops "/b", which leaves "/a/c". The slash kept in the input
    // starts the next segment.
    while (!input.empty()) {
        if (input.starts_with("../")) {
            input.remove_prefix(3);
        } else if (input.starts_with("./")) {
            input.remove_prefix(2);
        } else if (input.starts_with("/./")) {
            input.remove_prefix(2);
        } else if (input == "/.") {
            input = "/";
        } else if (input.starts_with("/../")) {
            input.remove_prefix(3);
            dropLastSegment();
        } else if (input == "/..") {
            input = "/";
            dropLastSegment();
        } else if (input == "." || input == "..") {
            input = {};
        } else {
            const std::size_t next = input.find('/', 1);
            const std::size_t length = next == std::string_view::npos ? input.size() : next;
            output.append(input.substr(0, length));
            input.remove_prefix(length);
        }
    }
    return output;
}

// Puts a relative path in place of what follows the base path's last slash: "/b/c" with "g" gives
// "/b/g". A base with an authority but no path needs the slash added, or "g" would run into the
// host.
std::string merge(const Parts &base, std::string_view path) {
    if (base.hasAuthority && base.path.empty())
        return "/" + std::string(path);
    const std::size_t slash = base.path.rfind('/');
    if (slash == std::string_view::npos)
        return std::string(path);
    std::string merged(base.path.substr(0, slash + 1));
    merged.append(path);
    return merged;
}

} // namespace

bool isRelativeIri(std::string_view iri) noexcept {
    return schemeLength(iri) == 0;
}

std::string resolveIri(std::string_view base, std::string_view reference) {
    // Without a base the reference comes back as it is, dot segments included.
    if (base.empty())
        return std::string(reference);
    const Parts ref = split(reference);
    if (ref.hasScheme)
        return std::string(ref.scheme) + ":" +
               (ref.hasAuthority ? "//" + std::string(ref.authority) : std::string()) +
               removeDotSegments(ref.path) + (ref.hasQuery ? "?" + std::string(ref.query) : "") +
               (ref.hasFragment ? "#" + std::string(ref.fragment) : "");

    const Parts b = split(base);
    std::string authority;
    bool hasAuthority = b.hasAuthority;
    std::string path;
    std::string_view query;
    bool hasQuery = false;
    if (ref.hasAuthority) {
        hasAuthority = true;
        authority = ref.authority;
        path = removeDotSegments(ref.path);
        query = ref.query;
        hasQuery = ref.hasQuery;
    } else {
        authority = b.authority;
        if (ref.path.empty()) {
            path = b.path;
            query = ref.hasQuery ? ref.query : b.query;
            hasQuery = ref.hasQuery || b.hasQuery;
        } else {
            path = removeDotSegments(ref.path.starts_with('/') ? std::string(ref.path)
                                                               : merge(b, ref.path));
            query = ref.query;
            hasQuery = ref.hasQuery;
        }
    }

    std::string result;
    result.reserve(base.size() + reference.size());
    if (b.hasScheme)
        result.append(b.scheme).append(":");
    if (hasAuthority)
        result.append("//").append(authority);
    result.append(path);
    if (hasQuery)
        result.append("?").append(query);
    // The base's fragment is not carried over, even for an empty reference.
    if (ref.hasFragment)
        result.append("#").append(ref.fragment);
    return result;
}

} // namespace rdf
