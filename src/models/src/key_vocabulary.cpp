/*
 * Puts together the namespaces of the key and data files from two configured bases, one for the
 * client and one for the ontology. healthPrefixLines() combines them with the fixed foaf and
 * dcterms namespaces.
 */
#include "key_vocabulary.h"

#include <plovar/settings.h>

namespace models::vocab {

namespace {
QString clientBase() {
    return QString::fromUtf8(plovar::settings::clientNamespaceBase);
}
} // namespace

QString termsPredicates() {
    return clientBase() + QStringLiteral("/predicates/terms#");
}

QString medicalPredicates() {
    return clientBase() + QStringLiteral("/predicates/medical#");
}

QString dataNamespace() {
    return clientBase() + QStringLiteral("/data/solid-health#");
}

QString ontologyNamespace() {
    return QString::fromUtf8(plovar::settings::ontologyNamespaceBase) +
           QStringLiteral("/onto/solid-health#");
}

QString healthPrefixLines() {
    // All four IRIs go into one arg() call, so a percent sign and digit inside an IRI is not taken
    // for a placeholder, as it could be with chained calls.
    return QStringLiteral("@prefix : <#>.\n"
                          "@prefix foaf: <%1>.\n"
                          "@prefix terms: <%2>.\n"
                          "@prefix sh-data: <%3>.\n"
                          "@prefix sh-onto: <%4>.")
        .arg(QLatin1String(foaf), QLatin1String(dcterms), dataNamespace(), ontologyNamespace());
}

} // namespace models::vocab
