#include "models/common/update_files.h"

#include "common/models_logging.h"
#include "models/common/pod_layout.h"
#include "models/common/rest_api.h"

#include <QRegularExpression>

#include <algorithm>

namespace models {

namespace {

const QLatin1String timeFile(layout::file::updateTime);

// The wall-clock time of an entry, for ordering.
QDateTime wallClock(const UpdateFileEntry &entry) {
    return parseFileDateTime(entry.fileDateTime).value_or(QDateTime());
}

} // namespace

std::optional<UpdateFileEntry> updateFileEntry(const QString &fileName) {
    if (!isSafePodName(fileName) || !fileName.contains(QLatin1Char('_')))
        return std::nullopt;
    const QString t = fileName.section(QLatin1Char('_'), 1, 1).remove(QLatin1String(".ttl"));
    static const QRegularExpression stamp(
        QStringLiteral(R"(^(\d{4})(\d\d)(\d\d)T(\d\d)(\d\d)(\d\d))"));
    const QRegularExpressionMatch m = stamp.match(t);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return UpdateFileEntry{fileName,
                           QStringLiteral("%1/%2/%3 at %4:%5:%6")
                               .arg(m.captured(1), m.captured(2), m.captured(3), m.captured(4),
                                    m.captured(5), m.captured(6)),
                           QStringLiteral("Communicare")};
}

std::optional<QDateTime> parseFileDateTime(const QString &fileDateTime) {
    const QStringList parts = fileDateTime.split(QLatin1String(" at "));
    const QDate date = QDate::fromString(parts.value(0), QStringLiteral("yyyy/MM/dd"));
    const QTime time = QTime::fromString(parts.value(1), QStringLiteral("HH:mm:ss"));
    if (parts.size() != 2 || !date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::UTC);
}

QList<UpdateFileEntry> updateFileEntries(const QStringList &fileNames) {
    QList<UpdateFileEntry> entries;
    for (const QString &name : fileNames) {
        if (name == timeFile)
            continue;
        if (std::optional<UpdateFileEntry> entry = updateFileEntry(name))
            entries.append(*entry);
        else
            qCWarning(lcModels) << "skipped a file in the updates folder with an unexpected name:"
                                << name;
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const UpdateFileEntry &a, const UpdateFileEntry &b) {
                         return wallClock(a) > wallClock(b);
                     });
    return entries;
}

std::optional<QString> latestUpdateFile(const QStringList &fileNames) {
    std::optional<UpdateFileEntry> best;
    for (const QString &name : fileNames) {
        if (name == timeFile)
            continue;
        const std::optional<UpdateFileEntry> entry = updateFileEntry(name);
        if (!entry) {
            qCWarning(lcModels) << "skipped a file in the updates folder with an unexpected name:"
                                << name;
            continue;
        }
        if (!best || wallClock(*entry) > wallClock(*best))
            best = entry;
    }
    if (!best)
        return std::nullopt;
    return best->fileName;
}

} // namespace models
