/*
 * Builds the app's namespace IRIs from the configured client and ontology bases, anew on each
 * call. The predicate namespaces share clientPredicates() and differ only in the name they pass.
 */
#include "models/vocabulary.h"

#include <plovar/settings.h>

namespace models::vocab {

QString shData() {
    return QString::fromUtf8(plovar::settings::clientNamespaceBase) + "/data/solid-health#";
}

QString shOnto() {
    return QString::fromUtf8(plovar::settings::ontologyNamespaceBase) + "/onto/solid-health#";
}

// The name "data" gives the base followed by "/predicates/data#". The closing "#" lets a local
// name be appended directly to form a full IRI.
QString clientPredicates(const QString &name) {
    return QString::fromUtf8(plovar::settings::clientNamespaceBase) + "/predicates/" + name + "#";
}

QString logIdNs() {
    return clientPredicates("logid");
}

QString activityLogIdNs() {
    return clientPredicates("activityLogid");
}

QString dataPredNs() {
    return clientPredicates("data");
}

QString termsPredNs() {
    return clientPredicates("terms");
}

QString surveyPredNs() {
    return clientPredicates("survey");
}

} // namespace models::vocab
