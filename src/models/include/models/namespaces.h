#pragma once

#include <QString>

// Namespace IRIs that the pod readers and writers look for.
namespace models::ns {

inline constexpr const char *vcard = "http://www.w3.org/2006/vcard/ns#";
inline constexpr const char *foaf = "http://xmlns.com/foaf/0.1/";
inline constexpr const char *ldp = "http://www.w3.org/ns/ldp#";
inline constexpr const char *dcterms = "http://purl.org/dc/terms/";

// The LDP interaction-model link values of the probes and creations.
QString ldpResourceLink();
QString ldpBasicContainerLink();

// The client's predicate namespaces: the client namespace base followed by
// "/predicates/<name>#".
QString clientPredicates(const QString &name);
QString activityLogIdPredicates(); // activityLogid#
QString dataPredicates();          // data#, whose term "log" carries each entry
QString termsPredicates();
QString medicalPredicates();
QString analyticPredicates();
// The namespace of the consent document when it is written without prefixes.
QString consentPredicates(); // base + "/predicates#"

} // namespace models::ns
