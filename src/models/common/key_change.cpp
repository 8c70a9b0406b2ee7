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

// The PUT of a text; the status, or 0 when the request got no answer.
struct PutOutcome {
    int status = 0;
    QByteArray etag;
};
QFuture<PutOutcome> putText(const solid_oidc::AuthData &authData, const QString &url,
                            const QString &text, const QByteArray &etag,
                            const HttpTransport &transport) {
    return guarded<HttpReply>([&] {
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
    return putText(authData, file.url, file.replacement, file.etag, transport)
        .then([url = file.url](const PutOutcome &outcome) {
            if (isSuccessStatus(outcome.status))
                return QString::fromLatin1(word::ok);
            qCWarning(lcModels) << "the PUT of" << url << "was refused:" << outcome.status;
            return QString::fromLatin1(word::error);
        });
}

// What a fresh read found of a file. Not known: the read got no answer, or
// one that tells nothing of the file (neither 200 nor 404).
struct FileState {
    bool known = false;
    bool present = false;
    QString text;
    QByteArray etag;

    bool holds(const QString &expected) const { return known && present && text == expected; }
};

QFuture<FileState> readState(const solid_oidc::AuthData &authData, const QString &url,
                             const HttpTransport &transport) {
    return guarded<VersionedText>([&] { return fetchVersioned(authData, url, transport); })
        .then([url](const VersionedText &read) {
            FileState state;
            state.known = read.status == 200 || read.status == 404;
            state.present = read.status == 200;
            state.text = read.text;
            state.etag = read.etag;
            if (!state.known)
                qCWarning(lcModels) << "reading" << url << "back was answered" << read.status;
            return state;
        })
        .onFailed([url](const std::exception &error) {
            qCWarning(lcModels).noquote() << "reading" << logText(url)
                                          << "back got no answer:" << logText(error.what());
            return FileState{};
        })
        .onFailed([] { return FileState{}; });
}

// One run of the writes of a key change, or of the finishing of its journal.
struct KeyChangeRun {
    QList<JournalFile> files;
    QList<QByteArray> etags; // the version each file was read at (none when finishing)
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

// The PUT of the text on the version etag, then a fresh read of the file:
// what the file holds now decides, never the PUT's answer.
QFuture<FileState> putAndReadBack(std::shared_ptr<KeyChangeRun> run, const QString &url,
                                  const QString &text, const QByteArray &etag) {
    return putText(run->authData, url, text, etag, run->transport)
        .then([run, url](const PutOutcome &outcome) {
            if (!isSuccessStatus(outcome.status))
                qCInfo(lcModels) << "the PUT of" << url << "was answered" << outcome.status
                                 << "- what the pod holds decides";
            return readState(run->authData, url, run->transport);
        })
        .unwrap();
}

// Writes the new texts from the file at index on, each read back before the
// next; answers whether every one reads back as written.
QFuture<bool> writeFrom(std::shared_ptr<KeyChangeRun> run, qsizetype index) {
    if (index == run->files.size())
        return QtFuture::makeReadyFuture(true);
    const JournalFile &file = run->files.at(index);
    return putAndReadBack(run, file.url, file.replacement, run->etags.value(index))
        .then([run, index](const FileState &state) {
            const JournalFile &file = run->files.at(index);
            if (state.holds(file.replacement)) {
                qCInfo(lcModels) << "the key change wrote" << file.url << "and read it back";
                return writeFrom(run, index + 1);
            }
            qCWarning(lcModels) << "the key change's write of" << file.url
                                << "did not read back as written"
                                << (state.known ? (state.present ? "(other text)" : "(missing)")
                                                : "(unknown)");
            return QtFuture::makeReadyFuture(false);
        })
        .unwrap();
}

// Reads every file from index down to the first again and puts back each
// that is not its text from before, on the version just read; answers
// whether every file then reads back as before. A file that cannot be read
// ends it there: the pod does not answer, and each further request would
// only wait for its time-out (the journal stays for the next login).
QFuture<bool> putBackFrom(std::shared_ptr<KeyChangeRun> run, qsizetype index) {
    if (index < 0)
        return QtFuture::makeReadyFuture(true);
    const QString url = run->files.at(index).url;
    return readState(run->authData, url, run->transport)
        .then([run, index](const FileState &state) {
            const JournalFile &file = run->files.at(index);
            if (!state.known)
                return QtFuture::makeReadyFuture(false);
            QFuture<bool> back;
            if (state.holds(file.original)) {
                back = QtFuture::makeReadyFuture(true);
            } else {
                back = putAndReadBack(run, file.url, file.original,
                                      state.present ? state.etag : QByteArray())
                           .then([url = file.url, original = file.original](
                                     const FileState &after) {
                               const bool held = after.holds(original);
                               if (held)
                                   qCInfo(lcModels) << "put" << url << "back as it was";
                               else
                                   qCCritical(lcModels) << "could not put" << url << "back";
                               return held;
                           });
            }
            return back
                .then([run, index](bool held) {
                    return putBackFrom(run, index - 1).then([held](bool others) {
                        return held && others;
                    });
                })
                .unwrap();
        })
        .unwrap();
}

// Whether every file from index on holds its new text.
QFuture<bool> allReplaced(std::shared_ptr<KeyChangeRun> run, qsizetype index) {
    if (index == run->files.size())
        return QtFuture::makeReadyFuture(true);
    return readState(run->authData, run->files.at(index).url, run->transport)
        .then([run, index](const FileState &state) {
            if (!state.holds(run->files.at(index).replacement))
                return QtFuture::makeReadyFuture(false);
            return allReplaced(run, index + 1);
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

// The key check value of the enc-keys.ttl text among the files ("" when none).
QString checkValueIn(const QList<JournalFile> &files, const QString &encUrl, bool replaced) {
    for (const JournalFile &file : files) {
        if (file.url != encUrl)
            continue;
        try {
            return readEncKeysValues(replaced ? file.replacement : file.original).encKey;
        } catch (const PodError &) {
            return {};
        }
    }
    return {};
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
    auto run = makeRun(journal.files, {}, authData, transport);
    const QString webId = journal.webId;
    qCInfo(lcModels) << "finishing a key change left unfinished, started" << journal.started;
    return allReplaced(run, 0)
        .then([run, webId](bool replaced) {
            if (replaced) {
                qCInfo(lcModels) << "every file of the unfinished key change holds its new text";
                dropJournal(webId);
                return QtFuture::makeReadyFuture(KeyInForce::New);
            }
            return putBackFrom(run, run->files.size() - 1).then([webId](bool back) {
                if (!back)
                    throw PodError(QLatin1String(message::keyChangeUnfinished));
                qCInfo(lcModels) << "the unfinished key change is undone";
                dropJournal(webId);
                return KeyInForce::Old;
            });
        })
        .unwrap();
}

QFuture<KeyChangeRecovery> recoverKeyChange(KeyStore &store, std::shared_ptr<SecureKey> holder,
                                            const solid_oidc::AuthData &authData,
                                            const QString &webId,
                                            const HttpTransport &transport) {
    return guarded<KeyChangeRecovery>([&] {
        const std::optional<KeyChangeJournal> journal = readKeyChangeJournal(webId);
        if (!journal)
            return QtFuture::makeReadyFuture(KeyChangeRecovery{});
        const QString encUrl = layout::podUrl(webId, layout::encKeysPath());
        const QString oldCheck = checkValueIn(journal->files, encUrl, false);
        const QString newCheck = checkValueIn(journal->files, encUrl, true);
        KeyStore *keyStore = &store;
        return finishKeyChange(*journal, authData, transport)
            .then([keyStore, holder, webId, oldCheck, newCheck](KeyInForce inForce) {
                return dropKeysNotInForce(*keyStore, holder, webId,
                                          inForce == KeyInForce::New ? newCheck : oldCheck)
                    .then([inForce](bool kept) {
                        return KeyChangeRecovery{true, inForce, kept};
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
            if (earlier.found)
                throw PodError(QLatin1String(earlier.inForce == KeyInForce::New
                                                 ? message::earlierKeyChangeCompleted
                                                 : message::earlierKeyChangeUndone));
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
            return writeFrom(run, 0)
                .then([run, webId](bool written) {
                    if (written)
                        return QtFuture::makeReadyFuture(QString::fromLatin1(word::ok));
                    return putBackFrom(run, run->files.size() - 1).then([webId](bool back) {
                        if (!back)
                            throw PodError(QLatin1String(message::keyChangeUnfinished));
                        dropJournal(webId);
                        return QString::fromLatin1(word::error);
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

namespace {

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

} // namespace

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
