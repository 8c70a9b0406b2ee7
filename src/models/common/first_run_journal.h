#pragma once

// The first-run setup's note on this device of the files it is making in a
// pod: written before its first write, removed once every file was read back
// whole. While it is there the setup of that pod is unfinished (the app was
// stopped, or a write could not be made whole), so the pod does not count as
// complete, and the next setup knows which files are its own to repair.
//
// It holds each file's address and the text sent: ciphertext, public keys and
// access lists, never a key. One small JSON file per WebID in the app's data
// folder.

#include <QList>
#include <QString>

#include <optional>

namespace models {

struct FirstRunJournal {
    struct File {
        QString url;
        QString text;
    };
    QString webId;
    QList<File> files;
};

// Where the journals are kept; a test sets its own folder ("" for the app's
// data folder again).
QString firstRunJournalFolder();
void setFirstRunJournalFolder(const QString &folder);

// Whether a setup of the WebID's pod is unfinished on this device.
bool hasFirstRunJournal(const QString &webId);
// The journal of the WebID; nothing when there is none. A journal that cannot
// be read answers one without files (the setup is still unfinished).
std::optional<FirstRunJournal> readFirstRunJournal(const QString &webId);
// Replaces the WebID's journal; false when it could not be written whole.
bool writeFirstRunJournal(const FirstRunJournal &journal);
void removeFirstRunJournal(const QString &webId);

} // namespace models
