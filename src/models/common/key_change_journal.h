#pragma once

// The record on this device of a key change in progress, kept from before
// its first write until the pod is known to open with exactly one key, so
// that a change cut short (a crash, a fault that the change could not
// repair) is finished at the next login.
//
// One journal per WebID, a JSON file in the app's data folder
// (QStandardPaths::AppDataLocation, folder "key-changes", named by the
// SHA-256 of the WebID), readable by the owner only. It holds, for each file
// the change writes, its address, the text read before the change and the
// text meant to replace it. Those texts are what the pod holds: the keys in
// them are wrapped under a master key, and no security key or master key is
// ever written here.

#include "models/common/pod_error.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace models {

// The journal could not be written, read or removed; the message says why
// (never any of the texts).
class JournalError : public PodError {
public:
    using PodError::PodError;
    void raise() const override { throw *this; }
    JournalError *clone() const override { return new JournalError(*this); }
};

struct JournalFile {
    QString url;
    QString original;    // the text before the change
    QString replacement; // the text the change writes

    bool operator==(const JournalFile &other) const = default;
};

struct KeyChangeJournal {
    QString webId;
    QDateTime started; // UTC
    QList<JournalFile> files; // in the order the change writes them

    bool operator==(const KeyChangeJournal &other) const = default;
};

// Where the journal of the WebID is kept.
QString keyChangeJournalPath(const QString &webId);

// Writes the journal (replacing one of the same WebID) so that it is either
// there whole or not at all, also after a crash. Throws JournalError.
void writeKeyChangeJournal(const KeyChangeJournal &journal);

// The journal of the WebID, or nothing when there is none. A file that is
// there but cannot be read, is not a journal of this WebID, or names files
// other than those a key change of the WebID writes (in their order:
// enc-keys.ttl, ind-keys.ttl, the consent document when there is one) throws
// JournalError; it is left where it is.
std::optional<KeyChangeJournal> readKeyChangeJournal(const QString &webId);

// Removes the journal of the WebID; no journal is no failure. Throws
// JournalError when a journal stays.
void removeKeyChangeJournal(const QString &webId);

// Whether any journal is kept on this device (of any WebID).
bool anyKeyChangeJournal();

} // namespace models
