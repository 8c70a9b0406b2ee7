#pragma once

// The time stamp of the newest clinic update applied on this device, kept
// per WebID in the app's data folder, so that an older update file still in
// the folder is not applied over a newer record without the patient's say.

#include <QDateTime>
#include <QString>

#include <optional>

namespace models {

// The time stamp of the newest update applied for the WebID; nothing when
// none was applied here.
std::optional<QDateTime> appliedUpdateTime(const QString &webId);

// Records that the update of this time stamp was applied; an older one than
// the recorded leaves the record as it is.
void recordAppliedUpdate(const QString &webId, const QDateTime &time);

// The time stamp of an update file name; nothing for a name that is no
// update file.
std::optional<QDateTime> updateFileTime(const QString &fileName);

} // namespace models
