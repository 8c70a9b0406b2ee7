#pragma once

#include <QString>

// Namespace IRIs that the pod readers and writers look for.
namespace models::ns {

inline constexpr const char *vcard = "http://www.w3.org/2006/vcard/ns#";
inline constexpr const char *foaf = "http://xmlns.com/foaf/0.1/";
inline constexpr const char *ldp = "http://www.w3.org/ns/ldp#";
inline constexpr const char *dcterms = "http://purl.org/dc/terms/";
inline constexpr const char *acl = "http://www.w3.org/ns/auth/acl#";
inline constexpr const char *solid = "http://www.w3.org/ns/solid/terms#";
inline constexpr const char *schemaHttp = "http://schema.org/";
inline constexpr const char *schemaHttps = "https://schema.org/";
inline constexpr const char *space = "http://www.w3.org/ns/pim/space#";
inline constexpr const char *xsd = "http://www.w3.org/2001/XMLSchema#";
inline constexpr const char *rdf = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
inline constexpr const char *rdfs = "http://www.w3.org/2000/01/rdf-schema#";
inline constexpr const char *owl = "http://www.w3.org/2002/07/owl#";

// The client's data namespace (prefix sh-data), holding the subjects of the
// patient's own data: the client namespace base + "/data/solid-health#".
QString shData();
// The health ontology namespace (prefix sh-onto): the ontology namespace
// base + "/onto/solid-health#".
QString shOnto();
// The diary ontology namespace (prefix sh-onto1), holding every class and
// predicate of the food diary: the diary ontology base + "/onto/solid-health#".
QString shOnto1();

// The LDP interaction-model link values of the probes and creations.
QString ldpResourceLink();
QString ldpBasicContainerLink();

// The client's predicate namespaces: the client namespace base followed by
// "/predicates/<name>#".
QString clientPredicates(const QString &name);
QString logIdPredicates();         // logid#, the permission log's ids
QString activityLogIdPredicates(); // activityLogid#
QString dataPredicates();          // data#, whose term "log" carries each entry
QString termsPredicates();
QString medicalPredicates();
QString analyticPredicates();
QString surveyPredicates(); // survey#, the survey editor's predicates
// The namespace of the consent document when it is written without prefixes.
QString consentPredicates(); // base + "/predicates#"

} // namespace models::ns
