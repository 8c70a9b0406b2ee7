/*
 * Keeps one small JSON note per WebID on this device, and the mere existence of that file is the
 * mark of an unfinished setup. Each function finds the file through the same hashed path, so the
 * exact WebID string is the key to a journal. Reading separates "no file" from "a file that tells
 * nothing", and writing swaps in a complete new file or leaves the former one. The folder override
 * is shared by the whole process and must be set before the calls it is meant to affect.
 */
#include "models/common/first_run_journal.h"

#include "common/models_logging.h"

#include <pod_crypto/pod_crypto.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

namespace models {

namespace {

// The static inside the function is made at first use; an empty value selects the app's data
// folder.
QString &folderForTests() {
    static QString folder;
    return folder;
}

// One file per WebID, named by its hash: a WebID is no file name.
QString journalPath(const QString &webId) {
    // The first 32 of the 64 hex digits are kept, so each name has the same length and only
    // characters a file system accepts.
    const QByteArray name = pod_crypto::sha256(webId.toUtf8()).toHex().left(32);
    return firstRunJournalFolder() + QLatin1Char('/') + QString::fromLatin1(name) +
           QLatin1String(".json");
}

} // namespace

QString firstRunJournalFolder() {
    if (!folderForTests().isEmpty())
        return folderForTests();
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QLatin1String("/first-run");
}

void setFirstRunJournalFolder(const QString &folder) {
    folderForTests() = folder;
}

bool hasFirstRunJournal(const QString &webId) {
    return QFile::exists(journalPath(webId));
}

std::optional<FirstRunJournal> readFirstRunJournal(const QString &webId) {
    QFile file(journalPath(webId));
    if (!file.exists())
        return std::nullopt;
    FirstRunJournal journal;
    journal.webId = webId;
    // From here on the file exists, so a failure answers a journal without files instead of
    // nothing; otherwise an unfinished setup would look like none.
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcModels) << "the first-run journal cannot be opened:" << file.errorString();
        return journal;
    }
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    // Text that is not JSON gives an empty object, whose missing webId differs too, so this one
    // test catches damaged content as well as a note for another WebID.
    if (root.value(QLatin1String("webId")).toString() != webId) {
        qCWarning(lcModels) << "the first-run journal is not readable";
        return journal;
    }
    // An entry without an address is dropped, while a missing text is read as an empty one.
    for (const QJsonValue &entry : root.value(QLatin1String("files")).toArray()) {
        const QJsonObject object = entry.toObject();
        const QString url = object.value(QLatin1String("url")).toString();
        if (!url.isEmpty())
            journal.files.append({url, object.value(QLatin1String("text")).toString()});
    }
    return journal;
}

bool writeFirstRunJournal(const FirstRunJournal &journal) {
    if (!QDir().mkpath(firstRunJournalFolder())) {
        qCWarning(lcModels) << "no folder for the first-run journal";
        return false;
    }
    QJsonArray files;
    for (const FirstRunJournal::File &file : journal.files)
        files.append(
            QJsonObject{{QLatin1String("url"), file.url}, {QLatin1String("text"), file.text}});
    const QJsonObject root{{QLatin1String("webId"), journal.webId},
                           {QLatin1String("files"), files}};
    // QSaveFile writes to a temporary file that takes the real name only at commit, so a failure
    // in any step below keeps the earlier journal. The permissions are set before the first byte
    // is written.
    QSaveFile file(journalPath(journal.webId));
    // Only ciphertext and public texts, but the patient's: theirs alone to read.
    if (!file.open(QIODevice::WriteOnly) ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        file.write(QJsonDocument(root).toJson(QJsonDocument::Compact)) < 0 || !file.commit()) {
        qCWarning(lcModels) << "the first-run journal was not written:" << file.errorString();
        return false;
    }
    return true;
}

void removeFirstRunJournal(const QString &webId) {
    // A journal that was never there is no error. One that cannot be removed is only logged, and
    // the setup goes on counting as unfinished.
    QFile file(journalPath(webId));
    if (file.exists() && !file.remove())
        qCWarning(lcModels) << "the first-run journal was not removed:" << file.errorString();
}

} // namespace models
