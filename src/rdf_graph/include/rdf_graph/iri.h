#pragma once

#include <string>
#include <string_view>

namespace rdf {

// The reference resolved against base as RFC 3986 section 5.2 says, dot segments
// removed. A reference with a scheme, or an empty base, gives the reference itself.
std::string resolveIri(std::string_view base, std::string_view reference);

// True when the IRI has no scheme ("#me", "../a.ttl", "").
bool isRelativeIri(std::string_view iri) noexcept;

} // namespace rdf
