/*
 * Derives the short texts used in record subjects by cutting up addresses and digests.
 */
#include "models/main/record_ids.h"

#include <plovar/settings.h>
#include <pod_crypto/pod_crypto.h>

#include <QStringList>

namespace models {

QString webIdComponent() {
    static const QString component = [] {
        const QStringList pieces =
            QString::fromUtf8(plovar::settings::defaultSolidServer).split(QLatin1Char('/'));
        // value() gives an empty text when there is no third piece. A port stays in, with its
        // colon unchanged.
        QString host = pieces.value(2);
        return host.replace(QLatin1Char('.'), QLatin1Char('_'));
    }();
    return component;
}

QString sha1Digest(const QString &text) {
    return QString::fromLatin1(pod_crypto::sha1(text.toUtf8()).left(5).toHex());
}

QString podNameOfWebId(const QString &webId) {
    return webId.split(QLatin1Char('/')).value(3);
}

} // namespace models
