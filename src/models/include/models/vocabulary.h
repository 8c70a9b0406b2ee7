#pragma once

// The namespaces the app's documents use: the published vocabularies and the
// client's own, whose web origins are settings.

#include <QString>

namespace models::vocab {

// Published vocabularies.
inline constexpr const char *acl = "http://www.w3.org/ns/auth/acl#";
inline constexpr const char *foaf = "http://xmlns.com/foaf/0.1/";
inline constexpr const char *dcterms = "http://purl.org/dc/terms/";
inline constexpr const char *solid = "http://www.w3.org/ns/solid/terms#";
inline constexpr const char *ldp = "http://www.w3.org/ns/ldp#";
inline constexpr const char *schemaHttp = "http://schema.org/";
inline constexpr const char *schemaHttps = "https://schema.org/";
inline constexpr const char *space = "http://www.w3.org/ns/pim/space#";
inline constexpr const char *vcard = "http://www.w3.org/2006/vcard/ns#";
inline constexpr const char *xsd = "http://www.w3.org/2001/XMLSchema#";
inline constexpr const char *rdf = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
inline constexpr const char *rdfs = "http://www.w3.org/2000/01/rdf-schema#";
inline constexpr const char *owl = "http://www.w3.org/2002/07/owl#";

// The client's data namespace (prefix sh-data): subjects of the patient's own data.
QString shData();
// The health ontology namespace (prefix sh-onto).
QString shOnto();
// The client's predicate namespaces: the client base + "/predicates/" + name + "#".
QString clientPredicates(const QString &name);
QString logIdNs();         // "logid#"
QString activityLogIdNs(); // "activityLogid#"
QString dataPredNs();      // "data#"
QString termsPredNs();     // "terms#"
// The survey predicate namespace.
QString surveyPredNs();

} // namespace models::vocab
