/*
 * Joins bases from the settings with fixed tails to give namespace IRIs, and wraps LDP types as
 * link values. The named predicate getters go through clientPredicates(), which starts from base()
 * as shData() and consentPredicates() do. The tails begin with a slash, so a base that ended in
 * one would give a double slash.
 */
#include "models/main/namespaces.h"

#include <plovar/settings.h>

namespace models::ns {

namespace {
QString linkTo(const char *type) {
    // Both places are filled by one arg() call, so a percent sign in the first text is not taken
    // for a placeholder.
    return QStringLiteral("<%1%2>; rel=\"type\"").arg(QLatin1String(ldp), QLatin1String(type));
}
QString base() {
    return QString::fromUtf8(plovar::settings::clientNamespaceBase);
}
} // namespace

QString ldpResourceLink() {
    return linkTo("Resource");
}

QString ldpBasicContainerLink() {
    return linkTo("BasicContainer");
}

QString clientPredicates(const QString &name) {
    return base() + QStringLiteral("/predicates/") + name + QLatin1Char('#');
}

QString shData() {
    return base() + QStringLiteral("/data/solid-health#");
}

QString shOnto() {
    return QString::fromUtf8(plovar::settings::ontologyNamespaceBase) +
           QStringLiteral("/onto/solid-health#");
}

QString shOnto1() {
    return QString::fromUtf8(plovar::settings::diaryOntologyNamespaceBase) +
           QStringLiteral("/onto/solid-health#");
}

QString logIdPredicates() {
    return clientPredicates(QStringLiteral("logid"));
}

QString activityLogIdPredicates() {
    return clientPredicates(QStringLiteral("activityLogid"));
}

QString dataPredicates() {
    return clientPredicates(QStringLiteral("data"));
}

QString termsPredicates() {
    return clientPredicates(QStringLiteral("terms"));
}

QString medicalPredicates() {
    return clientPredicates(QStringLiteral("medical"));
}

QString analyticPredicates() {
    return clientPredicates(QStringLiteral("analytic"));
}

QString surveyPredicates() {
    return clientPredicates(QStringLiteral("survey"));
}

QString consentPredicates() {
    // clientPredicates() with an empty name would not do here: it leaves a slash before the hash.
    return base() + QStringLiteral("/predicates#");
}

} // namespace models::ns
