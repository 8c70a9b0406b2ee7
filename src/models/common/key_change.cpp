#include "models/common/key_change.h"

#include "common/models_logging.h"
#include "common/pod_request.h"
#include "models/common/consent_document.h"
#include "models/common/enc_values.h"
#include "models/common/key_change_journal.h"
#include "models/common/key_files.h"
#include "models/common/pod_layout.h"
#include "models/common/rest_api.h"
#include "models/common/settled_write.h"
#include "models/rdf/readers.h"

#include <QUrl>

#include <algorithm>
#include <initializer_list>
#include <memory>

namespace models {

using detail::guarded;

namespace {

QString requiredText(const VersionedText &read, const QString &url) {
    if (read.status != 200) {
        qCWarning(lcModels) << "could not read" << url << "for the key change:" << read.status;
        throw PodError(QLatin1String(message::loadFailed));
    }
    return read.text;
}

// The consent document's value under the new key, in its own text: only
// the two quoted values change. Nothing when it holds no value.
std::optional<QString> reencryptConsent(const QString &text, const QString &oldKey,
                                        const QString &newKey) {
    const OrderedMap<QString> values = HealthData(text).getFileInfo();
    const WrappedValue stored{values.value(QStringLiteral("encryptVal")),
                              values.value(QStringLiteral("ivz"))};
    if (stored.value.isEmpty() || stored.ivz.isEmpty())
        return std::nullopt;
    const WrappedValue renewed =
        rewrapValue(stored, deriveMasterKey(oldKey), deriveMasterKey(newKey));
    QString replaced = text;
    for (const auto &[from, to] :
         {std::pair{stored.ivz, renewed.ivz}, std::pair{stored.value, renewed.value}}) {
        const QString quotedFrom = u'"' + from + u'"';
        if (replaced.count(quotedFrom) != 1)
            throw KeyError(QStringLiteral("The consent document's values cannot be replaced."));
        replaced.replace(quotedFrom, u'"' + to + u'"');
    }
    return replaced;
}

KeyChangePlan buildPlan(const QString &oldKey, const QString &newKey, KeyChangeFile encKeys,
                        KeyChangeFile indKeys, std::optional<KeyChangeFile> consent) {
    const EncKeysValues values = readEncKeysValues(encKeys.original);
    if (!values.encKey.isEmpty() && values.encKey != keyCheckValue(oldKey))
        throw KeyError(QStringLiteral("The current security key is not the pod's key."));
    encKeys.replacement = reencryptEncKeys(values, oldKey, newKey, encKeys.url);
    indKeys.replacement =
        updateIndKeyFileBody(reencryptIndKeys(readIndKeyEntries(indKeys.original), oldKey, newKey));
    if (consent) {
        if (const std::optional<QString> text = reencryptConsent(consent->original, oldKey, newKey))
            consent->replacement = *text;
        else
            consent.reset();
    }
    return {std::move(encKeys), std::move(indKeys), std::move(consent)};
}

// The PUT of a text; the status, or 0 when the request got no answer. It is
// sent on the version etag (If-Match), or, for a file that a read found
// missing, only while there is still none (If-None-Match: *).
struct PutOutcome {
    int status = 0;
    QByteArray etag;
};
QFuture<PutOutcome> putText(const solid_oidc::AuthData &authData, const QString &url,
                            const QString &text, bool missing, const QByteArray &etag,
                            const HttpTransport &transport) {
    return guarded<HttpReply>([&] {
               if (missing)
                   return sendIfAbsent(authData, "PUT", url, "text/turtle", text, transport);
               return sendIfMatch(authData, "PUT", url, "text/turtle", text, etag, transport);
           })
        .then([](const HttpReply &reply) {
            return PutOutcome{reply.status, reply.etag};
        })
        .onFailed([url](const std::exception &error) {
            qCWarning(lcModels).noquote()
                << "the PUT of" << logText(url) << "got no answer:" << logText(error.what());
            return PutOutcome{};
        })
        .onFailed([] { return PutOutcome{}; });
}

QFuture<QString> writeOne(const KeyChangeFile &file, const solid_oidc::AuthData &authData,
                          const HttpTransport &transport) {
    return putText(authData, file.url, file.replacement, false, file.etag, transport)
        .then([url = file.url](const PutOutcome &outcome) {
            if (isSuccessStatus(outcome.status))
                return QString::fromLatin1(word::ok);
            qCWarning(lcModels) << "the PUT of" << url << "was refused:" << outcome.status;
            return QString::fromLatin1(word::error);
        });
}

// What the key check found of one file of a key change.
enum class FileFit {
    Opens,
    Closed,
    Nothing, // nothing in it to open: it is not part of a key change
};

QString keyCheckText(const VersionedText &read, const QString &url) {
    if (read.status != 200) {
        qCWarning(lcModels) << "the key check could not read" << url << ":" << read.status;
        throw ReadError(QLatin1String(message::fetchFileFailed), read.status);
    }
    return read.text;
}

FileFit indKeysFit(const QString &text, const QString &key) {
    const QList<IndKeyEntry> entries = readIndKeyEntries(text);
    if (entries.isEmpty())
        return FileFit::Nothing;
    return indKeysOpenWith(entries, key) ? FileFit::Opens : FileFit::Closed;
}

// The consent document takes part only when it holds a value, as in a key
// change (reencryptConsent).
FileFit consentFit(const VersionedText &read, const QString &url, const QString &key) {
    if (read.status == 404)
        return FileFit::Nothing;
    const QString text = keyCheckText(read, url);
    try {
        const OrderedMap<QString> values = HealthData(text).getFileInfo();
        if (values.value(QStringLiteral("encryptVal")).isEmpty() ||
            values.value(QStringLiteral("ivz")).isEmpty())
            return FileFit::Nothing;
    } catch (const ReaderError &) {
        return FileFit::Nothing;
    }
    try {
        openConsentDocument(text, key);
        return FileFit::Opens;
    } catch (const KeyError &) {
        return FileFit::Closed;
    }
}

KeyFit keyFitOf(std::initializer_list<FileFit> files) {
    const bool anyOpens = std::find(files.begin(), files.end(), FileFit::Opens) != files.end();
    const bool anyClosed = std::find(files.begin(), files.end(), FileFit::Closed) != files.end();
    if (!anyClosed)
        return KeyFit::Opens;
    return anyOpens ? KeyFit::PartlyOpens : KeyFit::NotTheKey;
}

// What a file of a key change holds, as a fresh read found it.
enum class Holds {
    Unknown,     // the read got no answer, or one that tells nothing of the file
    Missing,     // it is not there (404)
    Original,    // its text from before the change
    Replacement, // the text the change's write sent
    Part,        // the start of either, not all of it: what reached the server of a
                 // cut upload of this change (the server keeps it)
    Other,       // a third text, written since by someone else (a change made elsewhere)
};

Holds holdsOf(const ReadBack &read, const JournalFile &file) {
    if (!read.known())
        return Holds::Unknown;
    if (!read.present())
        return Holds::Missing;
    const QByteArray replacement = file.replacement.toUtf8();
    const QByteArray original = file.original.toUtf8();
    const QByteArray &text = read.reply.body;
    if (text == replacement)
        return Holds::Replacement;
    if (text == original)
        return Holds::Original;
    if (replacement.startsWith(text) || original.startsWith(text))
        return Holds::Part;
    return Holds::Other;
}

const char *nameOf(Holds holds) {
    switch (holds) {
    case Holds::Unknown:
        return "(unknown)";
    case Holds::Missing:
        return "(missing)";
    case Holds::Original:
        return "(the text from before)";
    case Holds::Replacement:
        return "(the new text)";
    case Holds::Part:
        return "(part of a text sent)";
    case Holds::Other:
        return "(other text)";
    }
    return "";
}

QString forLog(const QString &url) {
    return QStringLiteral("the key change's file ") + solid_oidc::logUrl(QUrl(url));
}

// One run of the writes of a key change, or of the finishing of its journal.
struct KeyChangeRun {
    QList<JournalFile> files;
    QList<QByteArray> etags; // the version each file was read at (none when finishing)
    QList<ReadBack> found;   // what the last reading of the files found, in their order
    // The files a write of which may still be on its way, so that what they
    // hold now is not yet final: every file when a journal is finished (the
    // app that wrote it stopped, its requests perhaps not), else those whose
    // write's outcome stayed unknown.
    QSet<qsizetype> inFlight;
    // The keys this device knows (those of the change, or those it keeps),
    // to tell whether a pod changed elsewhere opens whole under one key.
    QStringList knownKeys;
    // A write that may still be on its way could not be fenced, because the
    // server keeps no versions: it lands whenever it comes.
    bool unversioned = false;
    solid_oidc::AuthData authData;
    HttpTransport transport;
};

std::shared_ptr<KeyChangeRun> makeRun(QList<JournalFile> files, QList<QByteArray> etags,
                                      const solid_oidc::AuthData &authData,
                                      const HttpTransport &transport) {
    auto run = std::make_shared<KeyChangeRun>();
    run->files = std::move(files);
    run->etags = std::move(etags);
    run->authData = authData;
    run->transport = transport;
    return run;
}

// The PUT of a text on the version given, settled by the pod
// (settled_write.h: one whose answer was not clear is read back and, not held
// there, fenced, so that a late copy of it meets 412); then what the file
// holds decides, never the PUT's answer: the settling's own read when it made
// one, else a fresh read (each write is read back). A write whose outcome
// stays unknown marks its file as in flight and answers no read.
QFuture<ReadBack> putAndReadBack(std::shared_ptr<KeyChangeRun> run, qsizetype index,
                                 const QString &text, const QByteArray &etag) {
    const QString url = run->files.at(index).url;
    const PodWrite write{"PUT",
                         url,
                         [authData = run->authData, url, text, etag, transport = run->transport] {
                             return sendIfMatch(authData, "PUT", url, "text/turtle", text, etag,
                                                transport);
                         },
                         holdsBytes(text.toUtf8()),
                         Precondition::IfMatch,
                         etag};
    return settleWrite(run->authData, write, run->transport)
        .then([run, url](const WriteOutcome &outcome) {
            if (!isSuccessStatus(outcome.status))
                qCInfo(lcModels) << "the PUT of" << url << "was answered" << outcome.status
                                 << "- what the pod holds decides";
            if (outcome.readBack)
                return QtFuture::makeReadyFuture(outcome.found);
            return readBack(run->authData, url, forLog(url), run->transport);
        })
        .unwrap()
        .onFailed([run, index, url](const UnsettledWrite &) {
            qCWarning(lcModels) << "the outcome of the PUT of" << url << "is not known";
            run->inFlight.insert(index);
            return ReadBack{};
        });
}

// Writes the new texts from the file at index on, each read back before the
// next; answers whether every one reads back as written.
QFuture<bool> writeFrom(std::shared_ptr<KeyChangeRun> run, qsizetype index) {
    if (index == run->files.size())
        return QtFuture::makeReadyFuture(true);
    const JournalFile &file = run->files.at(index);
    return putAndReadBack(run, index, file.replacement, run->etags.value(index))
        .then([run, index](const ReadBack &read) {
            const JournalFile &file = run->files.at(index);
            const Holds holds = holdsOf(read, file);
            if (holds == Holds::Replacement) {
                qCInfo(lcModels) << "the key change wrote" << file.url << "and read it back";
                return writeFrom(run, index + 1);
            }
            qCWarning(lcModels) << "the key change's write of" << file.url
                                << "did not read back as written" << nameOf(holds);
            return QtFuture::makeReadyFuture(false);
        })
        .unwrap();
}

// Where the files of a key change stand once settled. A file that is gone
// takes no part: it holds no key, and nothing of the change is made again in
// its place.
enum class Settled {
    New,        // every file there holds its new text
    Old,        // every file there holds its text from before (some were put back)
    Elsewhere,  // a file holds a third text: nothing was written
    Unfinished, // a file could not be read, fenced or put back
};

// Where the files stand by what they were found to hold: Old when one is to
// be put back (or all hold their text from before). Only a third text is a
// change made elsewhere: a file removed since (by the patient, in another
// app) says nothing of the key, and the change is this device's alone.
Settled settledBy(const KeyChangeRun &run) {
    bool anyThere = false;
    bool allNew = true;
    bool elsewhere = false;
    for (qsizetype i = 0; i < run.files.size(); ++i) {
        const Holds holds = holdsOf(run.found.at(i), run.files.at(i));
        if (holds == Holds::Unknown)
            return Settled::Unfinished;
        elsewhere = elsewhere || holds == Holds::Other;
        if (holds == Holds::Missing)
            continue;
        anyThere = true;
        allNew = allNew && holds == Holds::Replacement;
    }
    if (elsewhere)
        return Settled::Elsewhere;
    return anyThere && allNew ? Settled::New : Settled::Old;
}

// Reads the files from index on into run->found. A file whose read gets no
// answer ends it there (Unfinished): the pod does not answer, each further
// request would only wait for its time-out, and what that file holds is not
// known. A file that holds a third text makes it Elsewhere: the change was
// overtaken by one made elsewhere, and nothing of this one may be put back
// over it; the other files are still read, to tell whether the pod opens
// whole under one key.
QFuture<Settled> readFrom(std::shared_ptr<KeyChangeRun> run, qsizetype index) {
    if (index == run->files.size())
        return QtFuture::makeReadyFuture(settledBy(*run));
    const QString url = run->files.at(index).url;
    return readBack(run->authData, url, forLog(url), run->transport)
        .then([run, index](const ReadBack &read) {
            run->found.append(read);
            const JournalFile &file = run->files.at(index);
            const Holds holds = holdsOf(read, file);
            if (holds == Holds::Unknown) {
                qCWarning(lcModels) << "the key change cannot settle" << file.url << nameOf(holds);
                return QtFuture::makeReadyFuture(Settled::Unfinished);
            }
            if (holds == Holds::Other)
                qCWarning(lcModels) << "the key change's file" << file.url << nameOf(holds)
                                    << "was changed elsewhere: left as it is";
            else if (holds == Holds::Missing)
                qCWarning(lcModels) << "the key change's file" << file.url << nameOf(holds)
                                    << "is not in the pod: it is left missing, not made again";
            return readFrom(run, index + 1);
        })
        .unwrap();
}

// Fences each file from index on that holds its text from before while a
// write of it may still be on its way (settled_write.h): its version is made
// stale, so that the late write meets 412. A file that changed meanwhile is
// taken as found now. Answers false when a fence could not be made (the
// write may still land).
QFuture<bool> fenceFrom(std::shared_ptr<KeyChangeRun> run, qsizetype index) {
    while (index < run->files.size() &&
           (!run->inFlight.contains(index) ||
            holdsOf(run->found.at(index), run->files.at(index)) != Holds::Original))
        ++index;
    if (index == run->files.size())
        return QtFuture::makeReadyFuture(true);
    const QString url = run->files.at(index).url;
    return fenceResource(run->authData, url, run->found.at(index), forLog(url), run->transport)
        .then([run, index, url](const Fence &fence) {
            if (fence.ended == Fence::Ended::Unknown) {
                qCWarning(lcModels) << "the key change could not fence" << url;
                return QtFuture::makeReadyFuture(false);
            }
            if (fence.ended == Fence::Ended::NoVersions) {
                // Nothing can keep a late write out there: the file is taken
                // as read, and the patient is told.
                qCWarning(lcModels) << "the key change cannot fence" << url
                                    << "- the server keeps no versions: a late write of it"
                                    << "cannot be ruled out";
                run->unversioned = true;
                run->inFlight.remove(index);
                return fenceFrom(run, index + 1);
            }
            run->found[index] = fence.found;
            run->inFlight.remove(index);
            qCInfo(lcModels) << "the key change fenced" << url
                             << (fence.ended == Fence::Ended::Fenced ? ""
                                                                     : "- it changed meanwhile")
                             << nameOf(holdsOf(fence.found, run->files.at(index)));
            return fenceFrom(run, index + 1);
        })
        .unwrap();
}

// Puts back each file from index down to the first that holds what this
// change sent (or part of it), on the version its read found; each is read
// back. Answers whether every file then holds its text from before. A
// read-back that gets no answer ends it there, as in readFrom.
QFuture<bool> putBackFrom(std::shared_ptr<KeyChangeRun> run, qsizetype index) {
    if (index < 0)
        return QtFuture::makeReadyFuture(true);
    const JournalFile &file = run->files.at(index);
    const ReadBack &found = run->found.at(index);
    // A file that is gone stays gone: a PUT would make it again.
    const Holds holds = holdsOf(found, file);
    if (holds == Holds::Original || holds == Holds::Missing)
        return putBackFrom(run, index - 1);
    return putAndReadBack(run, index, file.original, found.reply.etag)
        .then([run, index](const ReadBack &after) {
            const JournalFile &file = run->files.at(index);
            const Holds holds = holdsOf(after, file);
            if (holds == Holds::Unknown) {
                qCCritical(lcModels) << "could not put" << file.url << "back" << nameOf(holds);
                return QtFuture::makeReadyFuture(false);
            }
            const bool held = holds == Holds::Original;
            if (held)
                qCInfo(lcModels) << "put" << file.url << "back as it was";
            else
                qCCritical(lcModels) << "could not put" << file.url << "back" << nameOf(holds);
            return putBackFrom(run, index - 1).then([held](bool others) { return held && others; });
        })
        .unwrap();
}

// Reads every file and, unless each holds its new text or one holds a third
// text, fences those a write of which may still come and puts back those
// that hold what this change sent. A file read without a version while a
// write of it may still come makes the run unversioned: neither a fence nor
// a put-back on a version keeps that write out.
QFuture<Settled> settleFiles(std::shared_ptr<KeyChangeRun> run) {
    run->found.clear();
    return readFrom(run, 0)
        .then([run](Settled settled) {
            if (settled != Settled::Old && settled != Settled::New)
                return QtFuture::makeReadyFuture(settled);
            for (const qsizetype i : std::as_const(run->inFlight)) {
                if (run->found.at(i).present() && run->found.at(i).reply.etag.isEmpty())
                    run->unversioned = true;
            }
            return fenceFrom(run, 0)
                .then([run](bool fenced) {
                    if (!fenced)
                        return QtFuture::makeReadyFuture(Settled::Unfinished);
                    const Settled now = settledBy(*run);
                    if (now != Settled::Old)
                        return QtFuture::makeReadyFuture(now);
                    return putBackFrom(run, run->files.size() - 1).then([](bool back) {
                        return back ? Settled::Old : Settled::Unfinished;
                    });
                })
                .unwrap();
        })
        .unwrap();
}

// The pod opens with one key again: the journal may go. A journal that
// stays is harmless (finishing it again finds nothing to do).
void dropJournal(const QString &webId) {
    try {
        removeKeyChangeJournal(webId);
    } catch (const JournalError &error) {
        qCWarning(lcModels) << "the key change record stays:" << error.message();
    }
}

// How a found file of a key change fits the key (FileFit::Nothing: nothing
// in it to open).
FileFit foundFit(const JournalFile &file, const ReadBack &found, const QString &key) {
    const QString text = QString::fromUtf8(found.reply.body);
    const QString name = QUrl(file.url).fileName();
    try {
        if (name == QLatin1String(layout::file::encKeys))
            return readEncKeysValues(text).encKey == keyCheckValue(key) ? FileFit::Opens
                                                                        : FileFit::Closed;
        if (name == QLatin1String(layout::file::indKeys))
            return indKeysFit(text, key);
        return consentFit(VersionedText{found.reply.status, text, found.reply.etag}, file.url, key);
    } catch (const PodError &) {
        return FileFit::Closed; // not in its form: it does not open
    }
}

// Whether the files as found, changed elsewhere, open whole under one key:
// one this device knows that opens every file that is there; failing that,
// when no key it knows opens any of them, whether none still holds a text of
// this change (a change made elsewhere that finished rewrote them all).
bool opensWhole(const KeyChangeRun &run) {
    bool anyOpens = false;
    for (const QString &key : run.knownKeys) {
        bool all = true;
        for (qsizetype i = 0; i < run.files.size() && i < run.found.size(); ++i) {
            if (!run.found.at(i).present())
                continue;
            const FileFit fit = foundFit(run.files.at(i), run.found.at(i), key);
            all = all && fit != FileFit::Closed;
            anyOpens = anyOpens || fit == FileFit::Opens;
        }
        if (all)
            return true;
    }
    if (anyOpens)
        return false;
    for (qsizetype i = 0; i < run.files.size() && i < run.found.size(); ++i) {
        const Holds holds = holdsOf(run.found.at(i), run.files.at(i));
        if (holds != Holds::Other && holds != Holds::Missing)
            return false;
    }
    return true;
}

// The key check value in force once the files are settled: of enc-keys.ttl's
// text from before, its new text, or (a change made elsewhere) what the pod
// holds; "" when it cannot be told.
QString checkValueInForce(const KeyChangeRun &run, KeyInForce inForce, const QString &encUrl) {
    for (qsizetype i = 0; i < run.files.size(); ++i) {
        const JournalFile &file = run.files.at(i);
        if (file.url != encUrl)
            continue;
        QString text = inForce == KeyInForce::New ? file.replacement : file.original;
        if (inForce == KeyInForce::Elsewhere)
            text = i < run.found.size() && run.found.at(i).present()
                       ? QString::fromUtf8(run.found.at(i).reply.body)
                       : QString();
        if (inForce == KeyInForce::ElsewhereUnfinished)
            return {};
        try {
            return readEncKeysValues(text).encKey;
        } catch (const PodError &) {
            return {};
        }
    }
    return {};
}

KeyInForce inForceOf(Settled settled, const KeyChangeRun &run) {
    switch (settled) {
    case Settled::New:
        return KeyInForce::New;
    case Settled::Elsewhere:
        return opensWhole(run) ? KeyInForce::Elsewhere : KeyInForce::ElsewhereUnfinished;
    default:
        return KeyInForce::Old;
    }
}

// The names of the files found gone, in the order of the change.
QStringList missingFiles(const KeyChangeRun &run) {
    QStringList names;
    for (qsizetype i = 0; i < run.files.size() && i < run.found.size(); ++i) {
        if (holdsOf(run.found.at(i), run.files.at(i)) == Holds::Missing)
            names.append(QUrl(run.files.at(i).url).fileName());
    }
    return names;
}

struct FinishedJournal {
    KeyInForce inForce = KeyInForce::Old;
    QString checkValue; // of the key in force ("" when it cannot be told)
    QStringList missing;
    bool unversioned = false;
};

QFuture<FinishedJournal> finishJournal(const KeyChangeJournal &journal,
                                       const QStringList &knownKeys,
                                       const solid_oidc::AuthData &authData,
                                       const HttpTransport &transport) {
    auto run = makeRun(journal.files, {}, authData, transport);
    run->knownKeys = knownKeys;
    // The app that wrote them stopped; its requests may not have.
    for (qsizetype i = 0; i < run->files.size(); ++i)
        run->inFlight.insert(i);
    const QString webId = journal.webId;
    qCInfo(lcModels) << "finishing a key change left unfinished, started" << journal.started;
    return settleFiles(run).then([run, webId](Settled settled) {
        switch (settled) {
        case Settled::Unfinished:
            throw PodError(QLatin1String(message::keyChangeUnfinished));
        case Settled::New:
            qCInfo(lcModels) << "every file of the unfinished key change holds its new text";
            break;
        case Settled::Old:
            qCInfo(lcModels) << "the unfinished key change is undone";
            break;
        case Settled::Elsewhere:
            qCInfo(lcModels) << "the unfinished key change was overtaken by one made elsewhere";
            break;
        }
        const KeyInForce inForce = inForceOf(settled, *run);
        // While no key opens every file there, the record stays: the change
        // made elsewhere may yet be undone, and this one is then finished.
        if (inForce == KeyInForce::ElsewhereUnfinished)
            qCWarning(lcModels) << "no key opens every file of the key change: its record stays";
        else
            dropJournal(webId);
        return FinishedJournal{
            inForce, checkValueInForce(*run, inForce, layout::podUrl(webId, layout::encKeysPath())),
            missingFiles(*run), run->unversioned};
    });
}

// Removes the keys on this device that do not pass the check value; answers
// whether a key that does is still kept (stored or held).
QFuture<bool> dropKeysNotInForce(KeyStore &store, std::shared_ptr<SecureKey> holder,
                                 const QString &webId, const QString &checkValue) {
    const auto fits = [checkValue](const QString &key) {
        return !key.isEmpty() && (checkValue.isEmpty() || keyCheckValue(key) == checkValue);
    };
    bool held = false;
    if (holder && !holder->secureKeyStr.isEmpty()) {
        held = fits(holder->secureKeyStr);
        if (!held)
            holder->secureKeyStr.clear();
    }
    KeyStore *keyStore = &store;
    return getLocalStorageSecureKey(store, webId)
        .then([keyStore, webId, fits, held](const QString &stored) {
            if (stored.isEmpty() || fits(stored))
                return QtFuture::makeReadyFuture(held || !stored.isEmpty());
            qCInfo(lcModels) << "the key stored on this device is not the key in force: removed";
            return keyStore->remove(secureKeyEntry(webId))
                .then([keyStore] { return keyStore->remove(QLatin1String(encKeyEntry)); })
                .unwrap()
                .then([held] { return held; });
        })
        .unwrap();
}

// Puts the new key in force on this device, as the key input keeps a key:
// on the device only when the patient asked for that. A key stored before is
// the old one and goes.
QFuture<void> keepNewKey(KeyStore &store, std::shared_ptr<SecureKey> holder, const QString &webId,
                         const QString &newKey, bool remember) {
    KeyStore *keyStore = &store;
    if (remember) {
        holder->secureKeyStr.clear();
        const QString masterHex = MasterKey(newKey).hex();
        return store.write(secureKeyEntry(webId), newKey)
            .then([keyStore, masterHex] {
                return keyStore->write(QLatin1String(encKeyEntry), masterHex);
            })
            .unwrap();
    }
    holder->secureKeyStr = newKey;
    return store.remove(secureKeyEntry(webId))
        .then([keyStore] { return keyStore->remove(QLatin1String(encKeyEntry)); })
        .unwrap();
}

} // namespace

QList<KeyChangeFile> KeyChangePlan::files() const {
    QList<KeyChangeFile> all{encKeys, indKeys};
    if (consent)
        all.append(*consent);
    return all;
}

QFuture<KeyChangePlan> prepareKeyChange(const QString &oldKey, const QString &newKey,
                                        const solid_oidc::AuthData &authData, const QString &webId,
                                        const HttpTransport &transport) {
    return guarded<KeyChangePlan>([&] {
        const QString encUrl = layout::podUrl(webId, layout::encKeysPath());
        const QString indUrl = layout::podUrl(webId, layout::indKeysPath());
        const QString consentUrl = layout::podUrl(webId, layout::consentPath());
        return fetchVersioned(authData, encUrl, transport)
            .then([=](const VersionedText &enc) {
                KeyChangeFile encKeys{encUrl, enc.etag, requiredText(enc, encUrl), {}};
                return fetchVersioned(authData, indUrl, transport)
                    .then([=](const VersionedText &ind) {
                        KeyChangeFile indKeys{indUrl, ind.etag, requiredText(ind, indUrl), {}};
                        return fetchVersioned(authData, consentUrl, transport)
                            .then([=](const VersionedText &consentRead) {
                                std::optional<KeyChangeFile> consent;
                                if (consentRead.status != 404)
                                    consent = KeyChangeFile{consentUrl,
                                                            consentRead.etag,
                                                            requiredText(consentRead, consentUrl),
                                                            {}};
                                return buildPlan(oldKey, newKey, encKeys, indKeys, consent);
                            });
                    })
                    .unwrap();
            })
            .unwrap();
    });
}

QFuture<QString> updateEncKeyFile(const KeyChangePlan &plan, const solid_oidc::AuthData &authData,
                                  const HttpTransport &transport) {
    return guarded<QString>([&] { return writeOne(plan.encKeys, authData, transport); });
}

QFuture<QString> updateIndKeyFile(const KeyChangePlan &plan, const solid_oidc::AuthData &authData,
                                  const HttpTransport &transport) {
    return guarded<QString>([&] { return writeOne(plan.indKeys, authData, transport); });
}

QFuture<KeyInForce> finishKeyChange(const KeyChangeJournal &journal,
                                    const solid_oidc::AuthData &authData,
                                    const HttpTransport &transport) {
    return finishJournal(journal, {}, authData, transport)
        .then([](const FinishedJournal &finished) { return finished.inForce; });
}

QFuture<KeyChangeRecovery> recoverKeyChange(KeyStore &store, std::shared_ptr<SecureKey> holder,
                                            const solid_oidc::AuthData &authData,
                                            const QString &webId,
                                            const HttpTransport &transport) {
    return guarded<KeyChangeRecovery>([&] {
        const std::optional<KeyChangeJournal> journal = readKeyChangeJournal(webId);
        if (!journal)
            return QtFuture::makeReadyFuture(KeyChangeRecovery{});
        KeyStore *keyStore = &store;
        return getLocalStorageSecureKey(store, webId)
            .then([=, journal = *journal](const QString &stored) {
                // The keys this device keeps tell whether a pod changed
                // elsewhere opens whole.
                QStringList known;
                for (const QString &key : {stored, holder ? holder->secureKeyStr : QString()}) {
                    if (!key.isEmpty() && !known.contains(key))
                        known.append(key);
                }
                return finishJournal(journal, known, authData, transport);
            })
            .unwrap()
            .then([keyStore, holder, webId](const FinishedJournal &finished) {
                return dropKeysNotInForce(*keyStore, holder, webId, finished.checkValue)
                    .then([finished](bool kept) {
                        return KeyChangeRecovery{true, finished.inForce, kept, finished.missing,
                                                 finished.unversioned};
                    });
            })
            .unwrap();
    });
}

QFuture<QString> changeSecurityKey(KeyStore &store, std::shared_ptr<SecureKey> holder,
                                   const QString &oldKey, const QString &newKey,
                                   const solid_oidc::AuthData &authData, const QString &webId,
                                   const HttpTransport &transport) {
    KeyStore *keyStore = &store;
    auto remember = std::make_shared<bool>(false);
    return getEncKeyCheckbox(store, webId)
        .then([=](bool flag) {
            *remember = flag;
            return recoverKeyChange(*keyStore, holder, authData, webId, transport)
                .onFailed([](const JournalError &error) {
                    // Nothing can be finished from it; this change's own
                    // journal takes its place.
                    qCWarning(lcModels) << "the key change record is not usable:"
                                        << error.message();
                    return KeyChangeRecovery{};
                });
        })
        .unwrap()
        .then([=](const KeyChangeRecovery &earlier) {
            // The patient decides again, knowing which key is in force now.
            if (earlier.found) {
                switch (earlier.inForce) {
                case KeyInForce::New:
                    throw PodError(QLatin1String(message::earlierKeyChangeCompleted));
                case KeyInForce::Elsewhere:
                    throw PodError(QLatin1String(message::keyChangedElsewhere));
                case KeyInForce::ElsewhereUnfinished:
                    throw PodError(QLatin1String(message::keyChangeElsewhereUnfinished));
                case KeyInForce::Old:
                    break;
                }
                throw PodError(QLatin1String(message::earlierKeyChangeUndone));
            }
            return prepareKeyChange(oldKey, newKey, authData, webId, transport);
        })
        .unwrap()
        .then([=](const KeyChangePlan &plan) {
            QList<JournalFile> files;
            QList<QByteArray> etags;
            for (const KeyChangeFile &file : plan.files()) {
                files.append({file.url, file.original, file.replacement});
                etags.append(file.etag);
            }
            writeKeyChangeJournal({webId, QDateTime::currentDateTimeUtc(), files});
            auto run = makeRun(files, etags, authData, transport);
            run->knownKeys = {oldKey, newKey};
            return writeFrom(run, 0)
                .then([run, webId](bool written) {
                    if (written)
                        return QtFuture::makeReadyFuture(QString::fromLatin1(word::ok));
                    return settleFiles(run).then([run, webId](Settled settled) {
                        switch (settled) {
                        case Settled::New: // read again, every file holds its new text
                            return QString::fromLatin1(word::ok);
                        case Settled::Old:
                            dropJournal(webId);
                            if (run->unversioned)
                                throw PodError(QLatin1String(message::keyChangeUndoneUnversioned));
                            return QString::fromLatin1(word::error);
                        case Settled::Elsewhere:
                            // "That change stands" only of a pod it opens whole;
                            // until one key does, the record stays.
                            if (!opensWhole(*run))
                                throw PodError(
                                    QLatin1String(message::keyChangeElsewhereUnfinished));
                            dropJournal(webId);
                            throw PodError(QLatin1String(message::keyChangedElsewhere));
                        case Settled::Unfinished:
                            break;
                        }
                        throw PodError(QLatin1String(message::keyChangeUnfinished));
                    });
                })
                .unwrap();
        })
        .unwrap()
        .then([=](const QString &answer) {
            if (answer != QLatin1String(word::ok))
                return QtFuture::makeReadyFuture(answer);
            // The key goes on the device before the journal goes: a crash in
            // between is finished at the next login as a completed change.
            return keepNewKey(*keyStore, holder, webId, newKey, *remember)
                .then([webId, answer](QFuture<void> kept) {
                    dropJournal(webId);
                    kept.waitForFinished(); // passes a store failure on
                    return answer;
                });
        })
        .unwrap();
}

QFuture<KeyFit> checkKeyFit(const QString &key, const solid_oidc::AuthData &authData,
                            const QString &webId, const HttpTransport &transport) {
    return guarded<KeyFit>([&] {
        const QString encUrl = layout::podUrl(webId, layout::encKeysPath());
        const QString indUrl = layout::podUrl(webId, layout::indKeysPath());
        const QString consentUrl = layout::podUrl(webId, layout::consentPath());
        return fetchVersioned(authData, encUrl, transport)
            .then([=](const VersionedText &enc) {
                const FileFit encFit =
                    readEncKeysValues(keyCheckText(enc, encUrl)).encKey == keyCheckValue(key)
                        ? FileFit::Opens
                        : FileFit::Closed;
                return fetchVersioned(authData, indUrl, transport)
                    .then([=](const VersionedText &ind) {
                        const FileFit indFit = indKeysFit(keyCheckText(ind, indUrl), key);
                        if (keyFitOf({encFit, indFit}) == KeyFit::PartlyOpens)
                            return QtFuture::makeReadyFuture(KeyFit::PartlyOpens);
                        return fetchVersioned(authData, consentUrl, transport)
                            .then([=](const VersionedText &consent) {
                                return keyFitOf(
                                    {encFit, indFit, consentFit(consent, consentUrl, key)});
                            });
                    })
                    .unwrap();
            })
            .unwrap();
    });
}

} // namespace models
