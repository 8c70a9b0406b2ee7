/*
 * Reads and replaces encrypted records on the pod, joining the request layer to the envelope
 * steps. For display, a data file is opened with a key file read that several files can share, and
 * the heavy work runs on a worker. For a write, both files are read afresh into an EncFileState,
 * whose version or missing flag then guards the request. Envelope writes go through writeEnvelope,
 * which picks the request's form and lets settleWrite decide the outcome. A refused write of a
 * record on a changed version ends in a WriteConflict that carries the newer record.
 */
#include "models/common/enc_requests.h"

#include "common/key_crypto.h"
#include "common/models_logging.h"
#include "common/pod_request.h"
#include "models/common/background_work.h"
#include "models/common/enc_values.h"
#include "models/common/lasting_context.h"
#include "models/common/pod_layout.h"
#include "models/common/rest_api.h"
#include "models/common/settled_write.h"
#include "models/main/namespaces.h"
#include "models/rdf/readers.h"
#include "rdf/turtle_access.h"

namespace models {

using detail::guarded;

namespace {

using detail::ivLength;

// Fails unless the read succeeded.
void requireRead(int status, const QString &url) {
    // Only 200 passes; a 404 throws like any other status. Callers that accept a missing file must
    // therefore test for 404 before they come here.
    if (status != 200) {
        qCWarning(lcModels) << "could not read" << url << "for a write:" << status;
        throw ReadError(QLatin1String(message::loadFailed), status);
    }
}

// The text of a read that must have succeeded.
QString readTextForWrite(const VersionedText &read, const QString &url) {
    requireRead(read.status, url);
    return read.text;
}

// The record of a file as read again after a refused write ("" when it does not open).
QFuture<QString> latestRecord(const solid_oidc::AuthData &authData, const EncFileState &state,
                              const QString &securityKey, const HttpTransport &transport) {
    // Reads both files again rather than reusing the old state, since the key entry may have
    // changed along with the record. A failure here becomes "", so that the caller can still
    // report the conflict that led to this read.
    return readEncFileState(authData, state.webId, state.fileUrl, state.fileName, transport)
        .then([securityKey](const EncFileState &latest) {
            return decryptIndKeyFile(latest.envelope, latest.entry, securityKey);
        })
        .onFailed([](const std::exception &error) {
            qCWarning(lcModels).noquote()
                << "reading the file again failed:" << logText(error.what());
            return QString();
        });
}

// Whether a data file as read back holds these envelope values, each once: a
// value added beside another (an update run where its delete found nothing)
// leaves a file whose record no reader can tell.
std::function<bool(const HttpReply &)> holdsEnvelope(const EncEnvelope &sent) {
    return [sent](const HttpReply &readBack) {
        if (readBack.status != 200)
            return false;
        try {
            QStringList ivs;
            QStringList values;
            for (const FileStatement &statement :
                 getFileStatements(QString::fromUtf8(readBack.body))) {
                if (statement.name == QLatin1String("ivz"))
                    ivs.append(statement.value);
                else if (statement.name == QLatin1String("encryptVal"))
                    values.append(statement.value);
            }
            // Comparing whole lists demands one value of each name and the right one: after
            // sending IV "A", a file listing "A" and "B" does not count as written, though "A" is
            // in it.
            return ivs == QStringList{sent.ivz} && values == QStringList{sent.encryptVal};
        } catch (const ReaderError &) {
            // A document that cannot be parsed cannot prove the write, so it counts as not holding
            // the values.
            return false;
        }
    };
}

// The write of an envelope's values (envelopeWrite) on the version read
// (If-Match), or, for a file the read found missing, while it is still
// missing; settled by the pod.
QFuture<WriteOutcome> writeEnvelope(const solid_oidc::AuthData &authData, const QString &fileUrl,
                                    const QString &storedText, const EncEnvelope &stored,
                                    const EncEnvelope &updated, const QByteArray &etag,
                                    bool missing, const HttpTransport &transport,
                                    const std::optional<EnvelopeMark> &mark = std::nullopt) {
    // Built once, before anything is sent: a KeyError or PodError from here leaves the pod
    // untouched, and the sending functions below all carry the same body.
    const EnvelopeWrite request = envelopeWrite(fileUrl, storedText, stored, updated, mark);
    PodWrite write{request.method,
                   fileUrl,
                   [=] {
                       // A missing file has no version to match, so the condition is its absence.
                       // If another device creates it between the read and this write, the
                       // precondition does not hold and that file is not overwritten.
                       if (missing)
                           return sendIfAbsent(authData, request.method, fileUrl,
                                               request.contentType, request.body, transport);
                       return sendIfMatch(authData, request.method, fileUrl, request.contentType,
                                          request.body, etag, transport);
                   },
                   holdsEnvelope(updated),
                   missing ? Precondition::IfNoneMatch : Precondition::IfMatch,
                   etag};
    // The same request with an empty version. A missing file gets no such variant, because its
    // write must stay bound to the file's absence.
    if (!missing)
        write.sendUnversioned = [=] {
            return sendIfMatch(authData, request.method, fileUrl, request.contentType, request.body,
                               {}, transport);
        };
    // The whole document: a cut copy of it gives way to the document as read.
    if (request.method == "PUT") {
        write.whole = request.body.toUtf8();
        if (!missing)
            write.original = storedText.toUtf8();
    }
    return settleWrite(authData, write, transport);
}

// The data file read beside the key file's read; its envelope is read and its
// record opened on a worker: a year of records is a literal of some megabytes
// to read, to decode and to decrypt. The body is made text only when the
// stored text is asked for (withStored). A file that is not there (404) or
// holds no value yet opens as "". The answer comes back on the event-loop
// thread.
QFuture<OpenedEncFile> openIndEncFile(const solid_oidc::AuthData &authData, const QString &fileUrl,
                                      const QString &fileName, const QString &securityKey,
                                      const IndKeysRead &keys, const HttpTransport &transport,
                                      bool withStored) {
    // Without an envelope this stands for a file that is not there; the stored text stays empty
    // unless it was asked for.
    struct Read {
        QString stored;
        std::optional<EncEnvelope> envelope;
    };
    return fetchVersionedBytes(authData, fileUrl, transport)
        .then([fileUrl, withStored](const VersionedBytes &data) {
            // This test has to come before requireRead, which would turn the 404 into a failure.
            if (data.status == 404)
                return QtFuture::makeReadyFuture(Read());
            requireRead(data.status, fileUrl);
            return runInBackground([body = data.body, withStored] {
                // Without the stored text the envelope is read from the bytes
                // themselves: a record's literal is megabytes of them.
                if (!withStored)
                    return Read{QString(), readEnvelopeOfUtf8(body)};
                const QString dataText = QString::fromUtf8(body);
                return Read{dataText, readEnvelope(dataText)};
            });
        })
        .unwrap()
        // The key file's read is shared on the event-loop thread.
        .then(lastingContext(),
              [keys, fileName, securityKey](const Read &read) {
                  // A file without a value is answered without waiting for the key file, so a
                  // failed read of the keys does not fail it. Its stored text is still handed
                  // back.
                  if (!read.envelope || !read.envelope->hasValue())
                      return QtFuture::makeReadyFuture(OpenedEncFile{read.stored, QString()});
                  // The key file is waited for only now, though its read began earlier.
                  // IndKeysRead has no lock, so answer() has to run on the thread that settles it;
                  // the context given to this continuation sees to that.
                  return keys.answer()
                      .then([=](const VersionedText &keysRead) {
                          const QString keysText =
                              readTextForWrite(keysRead, QLatin1String(layout::file::indKeys));
                          return runInBackground([=] {
                              // A key that does not open the value gives an empty record and a log
                              // entry here, not a failed future; only failed reads fail the call.
                              return OpenedEncFile{
                                  read.stored,
                                  decryptIndKeyFile(*read.envelope,
                                                    readIndKeyEntry(keysText, fileName),
                                                    securityKey)};
                          });
                      })
                      .unwrap();
              })
        .unwrap()
        .then(lastingContext(), [](const OpenedEncFile &file) { return file; });
}

} // namespace

QString decryptIndKeyFile(const QString &dataText, const QString &keysText, const QString &fileName,
                          const QString &securityKey) {
    // Picks the entry for fileName out of the key file's text. Without one, the overload for
    // parsed values logs that and answers "".
    const std::optional<IndKeyEntry> entry = readIndKeyEntry(keysText, fileName);
    return decryptIndKeyFile(readEnvelope(dataText), entry, securityKey);
}

// The shared outcome of one key file read. Until done is set, callers queue in waiting; afterwards
// either error is set or text is the answer. Nothing here is locked, so it has to be used from one
// thread.
struct IndKeysRead::State {
    bool done = false;
    VersionedText text;
    std::exception_ptr error;
    QList<std::shared_ptr<QPromise<VersionedText>>> waiting;

    // Runs once, when the read ends in any way. The outcome is stored before a promise is
    // answered, because a continuation may call answer() again at once and must then find done
    // set.
    void settle(VersionedText answer, std::exception_ptr failure) {
        done = true;
        text = std::move(answer);
        error = std::move(failure);
        // The queue is emptied before the loop, so the list being walked cannot change under it.
        // With three files waiting, their three promises are answered in the order they asked.
        const auto promises = std::exchange(waiting, {});
        for (const auto &promise : promises)
            answerTo(*promise);
    }
    // Each promise gets the full sequence of start, one result or the exception, and finish;
    // without finish the continuations of its future would not run.
    void answerTo(QPromise<VersionedText> &promise) const {
        promise.start();
        if (error)
            promise.setException(error);
        else
            promise.addResult(text);
        promise.finish();
    }
};

IndKeysRead::IndKeysRead(const solid_oidc::AuthData &authData, const QString &webId,
                         const HttpTransport &transport)
    : m_state(std::make_shared<State>()) {
    // The continuations hold the state and not this object, so the IndKeysRead may be destroyed
    // while its read is still under way. Copies of it share the same state and thus the same
    // single request.
    const std::shared_ptr<State> state = m_state;
    guarded<VersionedText>([&] {
        return fetchVersioned(authData, layout::podUrl(webId, layout::indKeysPath()), transport);
    })
        .then([state](const VersionedText &text) { state->settle(text, {}); })
        // The handler runs while the failure is being handled: it is the current exception.
        .onFailed([state] { state->settle({}, std::current_exception()); })
        .onCanceled([state] {
            // A cancelled read has no exception of its own, so one is made here; without it the
            // waiting callers would get no answer.
            state->settle({}, std::make_exception_ptr(PodError(
                                  QStringLiteral("The read of the key file was ended."))));
        });
}

// Gives each caller a future of its own. After the read has ended the future comes back already
// finished; before that, the promise is kept in the queue, because a QPromise destroyed unfinished
// would cancel its future.
QFuture<VersionedText> IndKeysRead::answer() const {
    auto promise = std::make_shared<QPromise<VersionedText>>();
    QFuture<VersionedText> future = promise->future();
    if (m_state->done)
        m_state->answerTo(*promise);
    else
        m_state->waiting.append(promise);
    return future;
}

// For a single file: it starts a key file read of its own. To open several files, build one
// IndKeysRead and pass it to the other overload, so that ind-keys.ttl is fetched once and not once
// per file.
QFuture<QString> readIndEncFile(KeyStore &store, const QString &fileUrl, const QString &fileName,
                                const solid_oidc::AuthData &authData, const QString &webId,
                                const SecureKey &holder, const HttpTransport &transport) {
    return readIndEncFile(store, fileUrl, fileName, authData, webId, holder,
                          IndKeysRead(authData, webId, transport), transport);
}

namespace {

// The common path of both public readers: fetch the security key, open the file with it, then deal
// with cancellation and failure in one place. The key file's read is already running when this is
// called, so it overlaps the key lookup. keys is captured by value, which keeps its state alive
// after the caller's object is gone.
QFuture<OpenedEncFile> readOpenedIndEncFile(KeyStore &store, const QString &fileUrl,
                                            const QString &fileName,
                                            const solid_oidc::AuthData &authData,
                                            const QString &webId, const SecureKey &holder,
                                            const IndKeysRead &keys,
                                            const HttpTransport &transport, bool withStored) {
    return guarded<OpenedEncFile>([&] {
               return getSecureKeyPlain(store, holder, webId)
                   .then([authData, fileUrl, fileName, keys, transport,
                          withStored](const QString &key) {
                       return openIndEncFile(authData, fileUrl, fileName, key, keys, transport,
                                             withStored);
                   })
                   .unwrap();
           })
        // A read ended by the app's shutdown answers "" (a failure goes on to onFailed).
        .onCanceled([] { return OpenedEncFile(); })
        .onFailed([fileUrl](const std::exception &error) -> OpenedEncFile {
            qCWarning(lcModels).noquote()
                << "could not read" << logText(fileUrl) << ":" << logText(error.what());
            // Rethrows the current exception, so the caller still sees the original error type
            // after the log entry.
            throw;
        });
}

} // namespace

QFuture<QString> readIndEncFile(KeyStore &store, const QString &fileUrl, const QString &fileName,
                                const solid_oidc::AuthData &authData, const QString &webId,
                                const SecureKey &holder, const IndKeysRead &keys,
                                const HttpTransport &transport) {
    // Passing false keeps the stored text from being built, as only the record is wanted here.
    return readOpenedIndEncFile(store, fileUrl, fileName, authData, webId, holder, keys,
                                transport, false)
        .then([](const OpenedEncFile &file) { return file.record; });
}

QFuture<OpenedEncFile> readIndEncFileAsStored(KeyStore &store, const QString &fileUrl,
                                              const QString &fileName,
                                              const solid_oidc::AuthData &authData,
                                              const QString &webId, const SecureKey &holder,
                                              const IndKeysRead &keys,
                                              const HttpTransport &transport) {
    // Passing true has the data file turned into text as well, so the caller gets the document
    // exactly as decoded beside its opened record.
    return readOpenedIndEncFile(store, fileUrl, fileName, authData, webId, holder, keys,
                                transport, true);
}

namespace {

// The data file as read for a write; a missing file (404) reads as one
// without a value when missingIsEmpty.
QFuture<EncFileState> readForWrite(const solid_oidc::AuthData &authData, const QString &webId,
                                   const QString &fileUrl, const QString &fileName,
                                   const HttpTransport &transport, bool missingIsEmpty) {
    return guarded<EncFileState>([&] {
        // Both files are read at once.
        const QString keysUrl = layout::podUrl(webId, layout::indKeysPath());
        // Both requests start before either answer is looked at, so the wait is that of the slower
        // one and not the sum of the two.
        QFuture<VersionedText> dataRead = fetchVersioned(authData, fileUrl, transport);
        QFuture<VersionedText> keysRead = fetchVersioned(authData, keysUrl, transport);
        return dataRead
            .then([webId, fileUrl, fileName, keysUrl, keysRead,
                   missingIsEmpty](const VersionedText &data) mutable {
                // Only a 404 counts as missing, and only when the caller allows it. A 403 or 500
                // still throws, as treating it as empty would let a write replace a record that
                // could not be read.
                const bool missing = missingIsEmpty && data.status == 404;
                const QString text = missing ? QString() : readTextForWrite(data, fileUrl);
                // The values fill the fields by position, so their order has to follow
                // EncFileState's declaration. A missing file gets an empty version and an empty
                // envelope, and its missing flag takes the version's place as the write's
                // condition.
                EncFileState state{webId,
                                   fileUrl,
                                   fileName,
                                   missing ? QByteArray() : data.etag,
                                   missing ? EncEnvelope{} : readEnvelope(text),
                                   std::nullopt,
                                   missing,
                                   text};
                return keysRead.then([state, keysUrl](const VersionedText &keys) mutable {
                    // The key file must be readable even when the data file is missing. A key file
                    // without an entry for this file passes here with no entry, and writeEncFile
                    // later refuses it with a KeyError.
                    state.entry = readIndKeyEntry(readTextForWrite(keys, keysUrl), state.fileName);
                    return state;
                });
            })
            .unwrap();
    });
}

} // namespace

// For files that must already exist: a 404 fails like any other bad status.
QFuture<EncFileState> readEncFileState(const solid_oidc::AuthData &authData, const QString &webId,
                                       const QString &fileUrl, const QString &fileName,
                                       const HttpTransport &transport) {
    return readForWrite(authData, webId, fileUrl, fileName, transport, false);
}

// Accepts a missing file, so that the first save of a record can create it.
QFuture<EncFileState> readEncFileStateForReplace(const solid_oidc::AuthData &authData,
                                                 const QString &webId, const QString &fileUrl,
                                                 const QString &fileName,
                                                 const HttpTransport &transport) {
    return readForWrite(authData, webId, fileUrl, fileName, transport, true);
}

// Chooses between two forms of the same change: a small SPARQL update, or the whole document with
// its values exchanged. It sends nothing, and each check that throws does so before a request
// exists.
EnvelopeWrite envelopeWrite(const QString &fileUrl, const QString &storedText,
                            const EncEnvelope &stored, const EncEnvelope &updated,
                            const std::optional<EnvelopeMark> &mark) {
    // Built even when the whole document goes instead: it also checks that the four envelope
    // values are Base64, which the plain text replacement below relies on.
    const QString query = envelopeUpdateQuery(stored, updated, mark);
    // Without a stored value there is nothing in the text to exchange, so such a file gets the
    // update whatever its size.
    if (query.size() <= largestEnvelopeUpdate || !stored.hasValue())
        return {"PATCH", "application/sparql-update", query};
    // The server's update parser gives up on a literal of some 600,000
    // characters: the whole document goes instead, on the same version, with
    // only its values changed. Base64 needs no escaping, so each value stands
    // in the text as it is.
    QString text = storedText;
    // Exchanges one literal. To turn abc= into xyz= it looks for "abc=" with its quotes, so a
    // longer literal that merely contains abc= is not touched. A literal that is absent or occurs
    // twice ends the write, since the right place to change could not be told.
    const auto replaceOnce = [&](const QString &from, const QString &to) {
        const QString quotedFrom = QLatin1Char('"') + from + QLatin1Char('"');
        const qsizetype at = text.indexOf(quotedFrom);
        if (at < 0 || text.indexOf(quotedFrom, at + 1) >= 0) {
            qCWarning(lcModels) << fileUrl << "does not hold its values once; nothing was written";
            throw PodError(QLatin1String(message::writeFailed));
        }
        text.replace(at, quotedFrom.size(), QLatin1Char('"') + to + QLatin1Char('"'));
    };
    replaceOnce(stored.encryptVal, updated.encryptVal);
    // An unchanged IV stays where it is and need not be looked for.
    if (updated.ivz != stored.ivz)
        replaceOnce(stored.ivz, updated.ivz);
    if (mark) {
        const QString updatedMark = detail::quoted(mark->updated);
        if (mark->stored.size() == 1) {
            // quoted() gives the escaped literal with its quotes, and replaceOnce adds quotes
            // itself, so the outer pair is cut off first. The search is for this escaped form: a
            // file that spells the same mark differently is refused, not changed wrongly.
            replaceOnce(detail::quoted(mark->stored.first()).chopped(1).mid(1),
                        updatedMark.chopped(1).mid(1));
        } else if (mark->stored.isEmpty()) {
            // A first mark is added as a statement of its own. Its predicate is written as a full
            // IRI, because the document may not declare the sh-onto prefix.
            text += QStringLiteral("\n<#me> ") + detail::iriRef(ns::shOnto() + mark->name) +
                    QLatin1Char(' ') + updatedMark + QStringLiteral(".\n");
        } else {
            // With several old marks the text form gives up, whereas the SPARQL form removes each
            // of them by value.
            qCWarning(lcModels) << fileUrl << "holds" << mark->stored.size() << mark->name
                                << "values; nothing was written";
            throw PodError(QLatin1String(message::writeFailed));
        }
    }
    return {"PUT", "text/turtle", text};
}

// Encrypts first and sends afterwards, so a key problem costs no request. The state must come from
// a fresh read: its version decides whether the pod accepts the write.
QFuture<QString> writeEncFile(const EncFileState &state, const QString &body,
                              const QString &securityKey, const solid_oidc::AuthData &authData,
                              const HttpTransport &transport) {
    return guarded<QString>([&] {
        const UpdatedFileBody updated =
            encryptUpdatedFileBody(body, state.envelope, state.entry, securityKey);
        // Empty ciphertext covers each failure of encryptUpdatedFileBody, such as a missing key
        // entry or a key that does not open it.
        if (updated.newCiphertext.isEmpty())
            throw KeyError(
                QStringLiteral("The record could not be encrypted under its key; nothing was "
                               "written."));
        // An unchanged record is reported as done without a request. The IV flag is tested as
        // well, because a fresh IV still has to reach the file.
        if (!updated.ivzIsNew && updated.newCiphertext == updated.oldCiphertext)
            return QtFuture::makeReadyFuture(QString::fromLatin1(word::ok));
        return writeEnvelope(authData, state.fileUrl, state.text, state.envelope,
                             {updated.ivz, updated.newCiphertext}, state.etag, state.missing,
                             transport)
            .then([state, securityKey, authData, transport](const WriteOutcome &outcome) {
                if (outcome.done)
                    return QtFuture::makeReadyFuture(QString::fromLatin1(word::ok));
                qCWarning(lcModels)
                    << "the update of" << state.fileUrl << "was not done:" << outcome.status;
                // Only 412 means that the file changed since the read; other refusals go on as
                // plain write failures.
                if (outcome.status != 412)
                    throwNotDone(outcome, message::writeFailed);
                // The continuation always throws: the second read serves to put the newer record
                // into the conflict, or "" when it could not be opened.
                return latestRecord(authData, state, securityKey, transport)
                    .then([](const QString &latest) -> QString { throw WriteConflict(latest); });
            })
            .unwrap();
    });
}

// The steps depend on each other and run in turn: the security key, then a fresh read of both
// files, then the write on that read's version. A missing file fails at the read, so this replaces
// records but does not create them.
QFuture<QString> updatePrivateEncFile(KeyStore &store, const QString &body,
                                      const solid_oidc::AuthData &authData, const QString &webId,
                                      const QString &fileUrl, const QString &fileName,
                                      const SecureKey &holder, const HttpTransport &transport) {
    return guarded<QString>([&] {
        return getSecureKeyPlain(store, holder, webId)
            .then([=](const QString &key) {
                return readEncFileState(authData, webId, fileUrl, fileName, transport)
                    .then([=](const EncFileState &state) {
                        return writeEncFile(state, body, key, authData, transport);
                    })
                    .unwrap();
            })
            .unwrap();
    });
}

namespace {

// Throws KeyError unless the new value and IV are strict Base64 (the IV 16 bytes).
void checkNewValue(const QString &newCiphertext, const QString &newIv) {
    // Checks the form only: a 16-byte IV, which is 24 Base64 characters, and a non-empty Base64
    // value. Whether the value opens under the file's key cannot be told here, as no key is given.
    const std::optional<QByteArray> iv = pod_crypto::base64Decode(newIv.toLatin1());
    if (!iv || iv->size() != ivLength || newCiphertext.isEmpty() ||
        !pod_crypto::base64Decode(newCiphertext.toLatin1()))
        throw KeyError(QStringLiteral("The new value is not an encrypted value."));
}

} // namespace

QFuture<QString> updateMedicalData(const solid_oidc::AuthData &authData, const QString &fileUrl,
                                   const QString &newCiphertext, const QString &newIv,
                                   const HttpTransport &transport) {
    return guarded<QString>([&] {
        // Checked before the fetch, so a malformed value fails without a request.
        checkNewValue(newCiphertext, newIv);
        return fetchVersioned(authData, fileUrl, transport)
            .then([=](const VersionedText &read) {
                // The read just made supplies both the old values to remove and the version to
                // write on. No mark is passed, so marks already in the file stay as they are.
                return updateMedicalDataOnRead(authData, fileUrl, read, newCiphertext, newIv,
                                               std::nullopt, transport);
            })
            .unwrap();
    });
}

// For callers that already hold a read of the file: the write is bound to that read's version, so
// a change made since then is refused and not overwritten. The value comes already encrypted, and
// no security key is needed.
QFuture<QString> updateMedicalDataOnRead(const solid_oidc::AuthData &authData,
                                         const QString &fileUrl, const VersionedText &read,
                                         const QString &newCiphertext, const QString &newIv,
                                         const std::optional<EnvelopeMark> &mark,
                                         const HttpTransport &transport) {
    return guarded<QString>([&] {
        // Repeated here because this function can also be called directly, without the check in
        // updateMedicalData.
        checkNewValue(newCiphertext, newIv);
        const EncEnvelope stored = readEnvelope(readTextForWrite(read, fileUrl));
        // This path only replaces. A file lacking its IV or its value is refused, unlike in
        // writeEncFile, which would give it a fresh IV.
        if (!stored.hasValue()) {
            qCWarning(lcModels) << fileUrl << "holds no encrypted value to replace";
            throw PodError(QLatin1String(message::writeFailed));
        }
        // The missing flag is false, since the read has been shown to be a 200 with a value.
        return writeEnvelope(authData, fileUrl, read.text, stored, {newIv, newCiphertext},
                             read.etag, false, transport, mark)
            .then([fileUrl](const WriteOutcome &outcome) {
                if (outcome.done)
                    return QString::fromLatin1(word::ok);
                qCWarning(lcModels)
                    << "the update of" << fileUrl << "was not done:" << outcome.status;
                // A refusal is reported from its outcome alone. No newer record is read for it, as
                // there is no security key here to open one with.
                throwNotDone(outcome, message::writeFailed);
            });
    });
}

} // namespace models
