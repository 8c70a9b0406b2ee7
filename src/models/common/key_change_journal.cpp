/*
 * Keeps one JSON file per WebID and hands it back only after it has passed a chain of checks.
 * Writing goes from toJson through a QSaveFile. Reading goes the other way: size, JSON form,
 * fromJson, the WebID asked for, and last namesTheChangesFiles, so a caller never gets a record
 * with addresses other than those a key change of that WebID writes. Write, read and remove find
 * the file through keyChangeJournalPath and share no state but the file itself.
 */
#include "models/common/key_change_journal.h"

#include "common/models_logging.h"
#include "models/common/pod_layout.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

namespace models {

namespace {

// fromJson refuses any other number, so a change in the form of the members needs a new number
// here.
constexpr int journalFormat = 1;
// A journal holds three key files: far below this.
constexpr qint64 largestJournal = 64 * 1024 * 1024;

QString journalFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/key-changes");
}

// The member names are the ones fromJson asks for, so the two change together. The time is written
// in UTC with milliseconds, and fromJson parses it with the same Qt::ISODateWithMs.
QJsonObject toJson(const KeyChangeJournal &journal) {
    QJsonArray files;
    for (const JournalFile &file : journal.files)
        files.append(QJsonObject{{QStringLiteral("url"), file.url},
                                 {QStringLiteral("original"), file.original},
                                 {QStringLiteral("replacement"), file.replacement}});
    return {{QStringLiteral("format"), journalFormat},
            {QStringLiteral("webId"), journal.webId},
            {QStringLiteral("started"), journal.started.toUTC().toString(Qt::ISODateWithMs)},
            {QStringLiteral("files"), files}};
}

std::optional<KeyChangeJournal> fromJson(const QJsonObject &json) {
    // A format that is missing or not a number reads as 0 and is refused like any other foreign
    // number.
    if (json.value(QStringLiteral("format")).toInt() != journalFormat)
        return std::nullopt;
    KeyChangeJournal journal;
    journal.webId = json.value(QStringLiteral("webId")).toString();
    journal.started =
        QDateTime::fromString(json.value(QStringLiteral("started")).toString(), Qt::ISODateWithMs);
    const QJsonValue files = json.value(QStringLiteral("files"));
    if (!files.isArray() || files.toArray().isEmpty())
        return std::nullopt;
    for (const QJsonValue &value : files.toArray()) {
        const QJsonObject file = value.toObject();
        // One member that is absent or not a string refuses the whole record. Without this check
        // toString() would turn it into an empty text, which could then pass for the content of a
        // key file.
        for (const char *member : {"url", "original", "replacement"}) {
            if (!file.value(QLatin1String(member)).isString())
                return std::nullopt;
        }
        journal.files.append({file.value(QStringLiteral("url")).toString(),
                              file.value(QStringLiteral("original")).toString(),
                              file.value(QStringLiteral("replacement")).toString()});
    }
    return journal;
}

// Whether the journal names the files a key change of its WebID writes, in
// the order it writes them: enc-keys.ttl, ind-keys.ttl and, when the pod
// holds one, the consent document. A record naming any other address is not
// one this app wrote, and nothing may be written there from it.
bool namesTheChangesFiles(const KeyChangeJournal &journal) {
    // The addresses come from the WebID and the pod layout, so the record's own URLs are only
    // compared, never taken on their word.
    const QStringList urls{layout::podUrl(journal.webId, layout::encKeysPath()),
                           layout::podUrl(journal.webId, layout::indKeysPath()),
                           layout::podUrl(journal.webId, layout::consentPath())};
    // Two files stand for a pod without a consent document. The pair enc-keys.ttl, ind-keys.ttl
    // passes; the same pair the other way round fails at i = 0, and enc-keys.ttl alone fails on
    // the count.
    if (journal.files.size() < 2 || journal.files.size() > urls.size())
        return false;
    for (qsizetype i = 0; i < journal.files.size(); ++i) {
        if (journal.files.at(i).url != urls.at(i))
            return false;
    }
    return true;
}

} // namespace

QString keyChangeJournalPath(const QString &webId) {
    // A WebID is a URL, and its slashes cannot stand in a file name. The hash gives 64 hex digits
    // however long the WebID is.
    const QByteArray name =
        QCryptographicHash::hash(webId.toUtf8(), QCryptographicHash::Sha256).toHex();
    return journalFolder() + u'/' + QString::fromLatin1(name) + QStringLiteral(".json");
}

void writeKeyChangeJournal(const KeyChangeJournal &journal) {
    const QString folder = journalFolder();
    if (!QDir().mkpath(folder))
        throw JournalError(QStringLiteral("The folder %1 cannot be made.").arg(folder));
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                      QFileDevice::ExeOwner);
    // A new file under another name, synced and then renamed over the old
    // one: a crash leaves the old journal or the new one, never a part.
    QSaveFile file(keyChangeJournalPath(journal.webId));
    if (!file.open(QIODevice::WriteOnly))
        throw JournalError(QStringLiteral("The key change record cannot be written: ") +
                           file.errorString());
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // A failed write needs no check here: QSaveFile remembers it, and commit() then fails and
    // leaves the earlier journal in place.
    file.write(QJsonDocument(toJson(journal)).toJson(QJsonDocument::Compact));
    if (!file.commit())
        throw JournalError(QStringLiteral("The key change record cannot be written: ") +
                           file.errorString());
    qCInfo(lcModels) << "key change record written for" << journal.files.size() << "files";
}

std::optional<KeyChangeJournal> readKeyChangeJournal(const QString &webId) {
    QFile file(keyChangeJournalPath(webId));
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        throw JournalError(QStringLiteral("The key change record cannot be read: ") +
                           file.errorString());
    // Checked before readAll(), so that an oversized file is not loaded into memory.
    if (file.size() > largestJournal)
        throw JournalError(QStringLiteral("The key change record is too large to be one."));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    std::optional<KeyChangeJournal> journal;
    if (error.error == QJsonParseError::NoError && document.isObject())
        journal = fromJson(document.object());
    // A parse error, JSON that is not an object and a refusal by fromJson all leave the journal
    // empty and end here. The WebID is compared first because namesTheChangesFiles builds its
    // addresses from journal->webId.
    if (!journal || journal->webId != webId)
        throw JournalError(QStringLiteral("The key change record on this device is damaged."));
    if (!namesTheChangesFiles(*journal))
        throw JournalError(QStringLiteral(
            "The key change record on this device names files that a key change does not write."));
    return journal;
}

void removeKeyChangeJournal(const QString &webId) {
    QFile file(keyChangeJournalPath(webId));
    if (file.exists() && !file.remove())
        throw JournalError(QStringLiteral("The key change record cannot be removed: ") +
                           file.errorString());
}

bool anyKeyChangeJournal() {
    // A folder that does not exist lists as empty. Only names are looked at, so a damaged journal
    // counts as well.
    return !QDir(journalFolder())
                .entryList({QStringLiteral("*.json")}, QDir::Files | QDir::Hidden)
                .isEmpty();
}

} // namespace models
