#include "solid_oidc/solid_oidc.h"

#include <QStringList>

namespace solid_oidc {

// Interim: reads "solid:oidcIssuer <...>" pieces line by line until the
// Turtle graph is available.
QString getIssuerUri(const QString &profileText, const QString &webId) {
    Q_UNUSED(webId);
    QString result;
    for (const QString &line : profileText.split(QLatin1Char('\n'))) {
        if (!line.contains(QLatin1Char(';')))
            continue;
        for (QString piece : line.split(QLatin1Char(';'))) {
            if (!piece.contains(QLatin1String("solid:oidcIssuer")))
                continue;
            piece.remove(QLatin1Char(' '));
            const QStringList parts = piece.split(QLatin1Char('<'));
            if (parts.size() < 2)
                throw LoginError(
                    QStringLiteral("The profile names its issuer in an unknown form."));
            result = QString(parts[1]).remove(QLatin1Char('>'));
        }
    }
    return result;
}

} // namespace solid_oidc
