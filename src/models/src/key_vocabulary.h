#pragma once

// The namespaces the key files and the encrypted data files are written in.

#include <QString>

namespace models::vocab {

inline constexpr const char *foaf = "http://xmlns.com/foaf/0.1/";
inline constexpr const char *dcterms = "http://purl.org/dc/terms/";

// The client's predicate namespaces: base + "/predicates/terms#" and "/predicates/medical#".
QString termsPredicates();
QString medicalPredicates();
// The client's data namespace (sh-data): base + "/data/solid-health#".
QString dataNamespace();
// The health ontology namespace (sh-onto): ontology base + "/onto/solid-health#".
QString ontologyNamespace();

// The five prefix lines that open the key file of the per-file keys and
// every encrypted data file, joined by "\n" (no line feed after the last).
QString healthPrefixLines();

} // namespace models::vocab
