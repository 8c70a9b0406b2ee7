#pragma once

// The clinic's update files in solid-health/updates/: each named by a name,
// "_", a time stamp "yyyyMMddTHHmmss" and ".ttl". The folder also holds
// "updateTime.ttl", which is no update file.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace models {

// One update file as the data-update tab lists it.
struct UpdateFileEntry {
    QString fileName;
    QString fileDateTime; // "2023/04/12 at 09:30:15"
    QString fileFrom;     // always "Communicare"

    friend bool operator==(const UpdateFileEntry &, const UpdateFileEntry &) = default;
};

// The entry of an update file name; nothing for an unsafe name (see
// isSafePodName) or one that does not carry a valid time stamp after its
// first "_".
std::optional<UpdateFileEntry> updateFileEntry(const QString &fileName);

// The wall-clock date-time of a "fileDateTime" text, zone-less (carried in
// UTC, as the stamps of applied_update.h are).
std::optional<QDateTime> parseFileDateTime(const QString &fileDateTime);

// The entries of a folder's file names, newest first. "updateTime.ttl" is left
// out; a name that is no update file is skipped with a log line.
QList<UpdateFileEntry> updateFileEntries(const QStringList &fileNames);

// The update file with the latest time stamp (the first listed of equal
// ones), or nothing when the folder holds none.
std::optional<QString> latestUpdateFile(const QStringList &fileNames);

} // namespace models
