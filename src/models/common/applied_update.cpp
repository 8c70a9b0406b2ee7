#include "models/common/applied_update.h"

#include "models/common/update_files.h"

#include <pod_crypto/pod_crypto.h>

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace models {

namespace {

constexpr const char *stampFormat = "yyyyMMddTHHmmss";

QString storePath() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(folder);
    return QDir(folder).filePath(QStringLiteral("applied-updates.ini"));
}

// The WebID as a settings key (any text may be in a WebID).
QString keyOf(const QString &webId) {
    return QStringLiteral("applied/") +
           pod_crypto::toHex(pod_crypto::sha256(webId.toUtf8())).left(32);
}

} // namespace

std::optional<QDateTime> appliedUpdateTime(const QString &webId) {
    const QSettings store(storePath(), QSettings::IniFormat);
    const QDateTime time =
        QDateTime::fromString(store.value(keyOf(webId)).toString(), QLatin1String(stampFormat));
    if (!time.isValid())
        return std::nullopt;
    return time;
}

void recordAppliedUpdate(const QString &webId, const QDateTime &time) {
    if (!time.isValid())
        return;
    const std::optional<QDateTime> recorded = appliedUpdateTime(webId);
    if (recorded && *recorded > time)
        return;
    QSettings store(storePath(), QSettings::IniFormat);
    store.setValue(keyOf(webId), time.toString(QLatin1String(stampFormat)));
    store.sync();
}

std::optional<QDateTime> updateFileTime(const QString &fileName) {
    const std::optional<UpdateFileEntry> entry = updateFileEntry(fileName);
    if (!entry)
        return std::nullopt;
    return parseFileDateTime(entry->fileDateTime);
}

} // namespace models
