/*
 * Sets up the folders and files a pod lacks, together with the keys they depend on. The missing
 * names first become a list of needs; the keys are then either generated or opened from the pod's
 * key files, and from them the encrypted values and file texts are built. Those texts go into a
 * journal before the first write, and the resources are then made one after another, each step
 * starting the next. The steps share one Creation object, which records the position, the names to
 * skip and whether everything succeeded. Keys must be complete before the values are built, since
 * a missing one throws KeyError.
 */
#include "models/common/first_run.h"

#include "common/key_crypto.h"
#include "common/models_logging.h"
#include "common/pod_request.h"
#include "models/common/enc_files.h"
#include "models/common/enc_values.h"
#include "models/common/first_run_journal.h"
#include "models/common/first_run_repair.h"
#include "models/common/http_client.h"
#include "models/common/key_files.h"
#include "models/common/lasting_context.h"
#include "models/common/pod_layout.h"
#include "models/common/rest_api.h"
#include "models/common/settled_write.h"
#include "models/common/version_notice.h"
#include "models/main/ontology.h"

#include <QObject>

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace models {

using pod_crypto::RsaPrivateKey;
using pod_crypto::SecureBytes;

namespace {

using detail::fileKeyLength;

// ---- Reading the key files ---------------------------------------------------

QFuture<QString> readKeyFile(const solid_oidc::AuthData &authData, const QString &url) {
    // Any status but 200, a 404 included, becomes a KeyError, so the steps chained after this read
    // are skipped and the failure reaches the caller of readStoredKeys.
    return fetchVersioned(authData, url).then([](const VersionedText &read) {
        if (read.status != 200)
            throw KeyError(QLatin1String(message::fetchFileFailed));
        return read.text;
    });
}

// A private key of enc-keys.ttl opened under the master key; null when it
// does not open (or what opens is no key).
RsaPrivateKey openPrivateKey(const QString &value, const QString &ivz,
                             const SecureBytes &masterKey) {
    // An absent value throws, while a value that does not open gives a null key. The caller needs
    // the two kept apart: the first means the file is unusable, the second that the typed key does
    // not fit.
    if (value.isEmpty() || ivz.isEmpty())
        throw KeyError(QStringLiteral("The key file holds no private key."));
    const auto pem = detail::decryptBase64(value, ivz, masterKey.bytes());
    if (!pem)
        return {};
    auto key = RsaPrivateKey::fromPem(pem.value().bytes());
    return key ? std::move(key).value() : RsaPrivateKey();
}

// What readStoredKeys gathers over its asynchronous steps. It is held by a shared pointer, so that
// it outlives the call that started the reads.
struct StoredRead {
    SecureBytes masterKey;
    FirstRunNeeds needs;
    FirstRunKeys keys;
    // Starts true and is only ever lowered. Once one stored value fails to open, the whole read
    // answers "no keys", whatever opened before or after it.
    bool opens = true;
};

// Opens just the private keys whose public key file has to be made again. The public half is later
// derived from the private one, so a pair whose public file is still there is not needed.
void takePrivateKeys(StoredRead &read, const QString &text) {
    const EncKeysValues values = readEncKeysValues(text);
    if (read.needs.mainPublicKey) {
        read.keys.mainKey = openPrivateKey(values.prvKey, values.ivz, read.masterKey);
        // The old value comes first in the "and", so a later success cannot hide an earlier
        // failure: if the main key fails and the file transfer key opens, the result stays false.
        read.opens = read.opens && !read.keys.mainKey.isNull();
    }
    if (read.needs.fileTransferPublicKey) {
        read.keys.fileTransferKey =
            openPrivateKey(values.fileTransPrvKey, values.fileTransIvz, read.masterKey);
        read.opens = read.opens && !read.keys.fileTransferKey.isNull();
    }
}

// Picks the entries to open, then opens them under the master key. With data files to make, only
// their entries are opened; with none, all stored entries are.
void takeFileKeys(StoredRead &read, const QString &text) {
    const QList<IndKeyEntry> stored = readIndKeyEntries(text);
    QList<IndKeyEntry> entries;
    if (read.needs.dataFiles.isEmpty()) {
        // Only to prove that the typed key opens what the pod holds; a file
        // with nothing in it proves nothing.
        entries = stored;
        if (entries.isEmpty())
            throw KeyError(QStringLiteral(
                "The per-file key file holds no keys, so the security key cannot be checked."));
    } else {
        for (const QString &name : std::as_const(read.needs.dataFiles)) {
            const QString entryName = indKeyEntryName(name);
            const auto entry =
                std::find_if(stored.begin(), stored.end(),
                             [&](const IndKeyEntry &e) { return e.name == entryName; });
            // A missing entry is an error of the key file and not a sign of a wrong security key,
            // so it throws instead of lowering opens.
            if (entry == stored.end())
                throw KeyError(
                    QStringLiteral("The per-file key file has no key for %1.").arg(name));
            entries.append(*entry);
        }
    }
    // An empty file name gives the bare prefix. It is searched for because the entry name may
    // carry text before it: "indEncFile-a.ttl" has it at 0 with length 11, so mid(11) leaves
    // "a.ttl", the name under which the key is stored.
    const QString prefix = indKeyEntryName(QString());
    for (const IndKeyEntry &entry : std::as_const(entries)) {
        auto fileKey = decryptIndKey(entry, read.masterKey);
        if (!fileKey) {
            // One entry that does not open settles the answer, so the rest are not tried. Keys
            // already inserted do no harm, as readStoredKeys gives out none when opens is false.
            read.opens = false;
            return;
        }
        read.keys.fileKeys.insert(entry.name.mid(entry.name.indexOf(prefix) + prefix.size()),
                                  std::move(fileKey).value());
    }
}

// ---- Creating the resources --------------------------------------------------

struct Creation {
    solid_oidc::AuthData authData;
    QString webId;
    QString podRoot;
    QStringList folders;
    QStringList files;
    QStringList fileNames;                // bare names, beside `files`
    QList<std::optional<QString>> bodies; // beside `files`; none when it cannot be made
    QStringList skipped;                  // names not tried in this run
    // Counts through the folders first and then the files, as if they were one list. With 2
    // folders and 3 files, 0 and 1 are folders, 2 to 4 are files 0 to 2, and 5 is the end.
    qsizetype next = 0;
    bool allMade = true;
};

// Puts each name's ACL file directly after it, so that both are skipped when the key file they
// depend on was not made.
QStringList withAcls(const QStringList &names) {
    QStringList result;
    for (const QString &name : names)
        result << name << name + QLatin1String(layout::file::aclSuffix);
    return result;
}

// The files that hold keys of a key file, or are sealed under them: made
// without it, they could never be opened (or would publish keys whose
// private halves nobody holds).
QStringList dependantsOf(const QString &keyFile) {
    if (keyFile == QLatin1String(layout::file::encKeys))
        return withAcls({QLatin1String(layout::file::publicKey),
                         QLatin1String(layout::file::fileTransferPublicKey)});
    if (keyFile == QLatin1String(layout::file::indKeys))
        return withAcls(layout::encryptedDataFiles());
    // Other files have no dependants, so a failure to make one of them does not stop the rest from
    // being tried.
    return {};
}

// The key files go first, so that a run that fails before them leaves no
// file depending on keys that were never stored.
void keyFilesFirst(Creation &run) {
    // Two passes, key files and then the others, each keeping the given order: a, encKeys, b
    // becomes encKeys, a, b. URLs and names are moved together because they are matched by index.
    QStringList urls;
    QStringList names;
    for (const bool keys : {true, false}) {
        for (qsizetype i = 0; i < run.fileNames.size(); ++i) {
            const QString &name = run.fileNames.at(i);
            const bool isKeyFile = name == QLatin1String(layout::file::encKeys) ||
                                   name == QLatin1String(layout::file::indKeys);
            if (isKeyFile == keys) {
                urls.append(run.files.at(i));
                names.append(name);
            }
        }
    }
    // The bodies are not reordered here, so they may be filled in only after this has run;
    // otherwise a file would be written with another file's text.
    run.files = urls;
    run.fileNames = names;
}

// The path under the pod root and its last "/"-separated part.
std::pair<QString, QString> pathAndName(const QString &url, const QString &podRoot) {
    // With root "R/", the URL "R/x/y.ttl" gives the path "x/y.ttl" and the name "y.ttl". A URL
    // outside the root keeps its full text as the path. A URL ending in "/" would give an empty
    // name, so folder URLs must come without the slash.
    QString path = url;
    if (path.startsWith(podRoot))
        path = path.mid(podRoot.size());
    return {path, path.section(QLatin1Char('/'), -1)};
}

bool isAclName(const QString &name) {
    return name.endsWith(QLatin1String(layout::file::aclSuffix));
}

// The first write of a resource: a folder or a file made at its own address
// while there is none (createItem). Answers whether it was made; for a file
// that decides nothing, what it made is read afterwards.
QFuture<bool> firstWrite(const Creation &run, const QString &url, const QString &name, bool isFile,
                         const QString &body) {
    // The folder the resource goes into: it ends in "/", or is the pod root ("").
    const QString folder = pathAndName(url, run.podRoot).first.chopped(name.size());
    QFuture<QString> created =
        !isFile           ? createItem(false, name, QString(), run.webId, run.authData, folder)
        : isAclName(name) ? createItem(true, name, body, run.webId, run.authData, folder, true,
                                       QStringLiteral("text/turtle"))
                          : createItem(true, name, body, run.webId, run.authData, folder, false,
                                       initialFileContentType(name));
    // Any answer but "ok" counts as not made, and a failure is turned into false below. Neither
    // breaks the chain, so the caller can still read the resource back and judge by what the pod
    // holds.
    return created.then([](const QString &answer) { return answer == QLatin1String(word::ok); })
        .onFailed([url] {
            qCInfo(lcModels) << "not made at once:" << url;
            return false;
        });
}

// Whether a file holds its text once written: read it back. A file that does
// not read back whole is written once more, settled as every write is: one
// that is not there while it still is not (If-None-Match: *), one cut short
// on the version read. A file that holds another text was written by
// someone else, and is left as it is.
QFuture<bool> confirmFile(const solid_oidc::AuthData &authData, const QString &url,
                          const QString &name, const QString &body) {
    // Reads the file and sorts the answer into whole, unreadable, foreign, or absent or cut short.
    // Only the last kind is written again, and that second write is judged by one more read.
    return fetchVersioned(authData, url)
        .then([authData, url, name, body](const VersionedText &read) {
            // The server of a file made without a version to read back keeps none.
            if (read.status == 200 && read.etag.isEmpty())
                VersionNotice::instance().noteUnversionedFile(url);
            if (read.status == 200 && holdsSentText(read.text, body, url))
                return QtFuture::makeReadyFuture(true);
            // Any other status does not tell what the pod holds, so nothing is sent on the
            // strength of it and the file counts as not made.
            if (read.status != 200 && read.status != 404) {
                qCWarning(lcModels) << "could not be read back:" << url << read.status;
                return QtFuture::makeReadyFuture(false);
            }
            // From here the status is 404 or 200. This flag picks the precondition of the second
            // write, and it has to pick the same one in the sending function and in the
            // Precondition field.
            const bool missing = read.status == 404;
            if (!missing && !isBrokenCopy(read.text.toUtf8(), body)) {
                qCWarning(lcModels) << "holds a text of someone else's, left as it is:" << url;
                return QtFuture::makeReadyFuture(false);
            }
            qCWarning(lcModels) << "not whole, written again:" << url << read.status;
            const QByteArray type =
                (isAclName(name) ? QStringLiteral("text/turtle") : initialFileContentType(name))
                    .toUtf8();
            // The first function sends the request, and the second decides from a read-back
            // whether the text has arrived. Both hold copies of the values they need, because they
            // run after this function has returned.
            PodWrite again{"PUT",
                           url,
                           [authData, url, type, body, missing, etag = read.etag] {
                               if (missing)
                                   return sendIfAbsent(authData, "PUT", url, type, body);
                               return sendIfMatch(authData, "PUT", url, type, body, etag);
                           },
                           [url, body](const HttpReply &readBack) {
                               return readBack.status == 200 &&
                                      holdsSentText(QString::fromUtf8(readBack.body), body, url);
                           },
                           missing ? Precondition::IfNoneMatch : Precondition::IfMatch,
                           read.etag};
            again.whole = body.toUtf8();
            // Set only for a file that exists, since its repair is tied to a version. For an
            // absent file the condition is that there is none, which needs no ETag.
            if (!missing)
                again.sendUnversioned = [authData, url, type, body] {
                    return sendIfMatch(authData, "PUT", url, type, body, {});
                };
            return settleWrite(authData, again)
                .then([authData, url, body](const WriteOutcome &outcome) {
                    // A write that did not settle as done is not tried a third time; the file is
                    // reported as not made and the run goes on.
                    if (!outcome.done) {
                        qCWarning(lcModels) << "still not made:" << url << outcome.status;
                        return QtFuture::makeReadyFuture(false);
                    }
                    // Even a settled write is read once more, so the answer rests on the text the
                    // pod now serves and not on the outcome of the request alone.
                    return fetchVersioned(authData, url)
                        .then([url, body](const VersionedText &again) {
                            const bool whole =
                                again.status == 200 && holdsSentText(again.text, body, url);
                            if (!whole)
                                qCWarning(lcModels) << "still not whole:" << url << again.status;
                            return whole;
                        });
                })
                .unwrap();
        })
        .unwrap()
        .onFailed([url] {
            qCWarning(lcModels) << "could not be read back:" << url;
            return false;
        });
}

// Whether a folder is there once its write ended.
QFuture<bool> confirmFolder(const solid_oidc::AuthData &authData, const QString &url) {
    // The list holds folder URLs without the closing slash, while Solid addresses a container with
    // it, so it is added for the read.
    return fetchVersioned(authData, url + QLatin1Char('/'))
        .then([url](const VersionedText &read) {
            if (read.status != 200)
                qCWarning(lcModels) << "folder not made:" << url << read.status;
            return read.status == 200;
        })
        .onFailed([url] {
            qCWarning(lcModels) << "folder could not be read back:" << url;
            return false;
        });
}

// Makes one resource per call and chains the next call onto it, so the writes run strictly one
// after another. The captured shared pointer keeps the run alive between the steps.
QFuture<bool> createNext(std::shared_ptr<Creation> run) {
    const qsizetype total = run->folders.size() + run->files.size();
    if (run->next == total) {
        // The journal goes only when every resource was made. After a failure it stays, so that a
        // later repair can still find the texts that were meant for the files.
        if (run->allMade)
            removeFirstRunJournal(run->webId);
        return QtFuture::makeReadyFuture(run->allMade);
    }
    // The position moves on before the write starts, so the next call takes the next resource
    // whether this one succeeds or fails.
    const qsizetype index = run->next++;
    const bool isFile = index >= run->folders.size();
    // Negative while folders are being made, and therefore used only when isFile is true.
    const qsizetype fileIndex = index - run->folders.size();
    const QString url = isFile ? run->files.at(fileIndex) : run->folders.at(index);
    QFuture<bool> made;
    if (!isFile) {
        const QString name = pathAndName(url, run->podRoot).second;
        made = firstWrite(*run, url, name, false, QString())
                   .then([run, url](bool answered) {
                       // A folder has no text to compare, so an "ok" is enough, and it is looked
                       // up only when the first write gave no such answer. A file is always read
                       // back.
                       return answered ? QtFuture::makeReadyFuture(true)
                                       : confirmFolder(run->authData, url);
                   })
                   .unwrap();
    } else {
        const QString name = run->fileNames.at(fileIndex);
        // Skipping does not touch allMade, because the key file that put this name on the list has
        // already set it to false.
        if (run->skipped.contains(name)) {
            qCWarning(lcModels) << "not tried, its key file is missing:" << url;
            return createNext(run);
        }
        const std::optional<QString> body = run->bodies.at(fileIndex);
        // A file without a text counts as failed. If it is a key file, the step below also takes
        // its dependants out of the run.
        if (!body) {
            made = QtFuture::makeReadyFuture(false);
        } else {
            made = firstWrite(*run, url, name, true, *body)
                       .then([run, url, name, body](bool) {
                           return confirmFile(run->authData, url, name, *body);
                       })
                       .unwrap();
        }
        // Attached before the step that starts the next resource, so the skip list is complete
        // when the next name is checked against it. Key files go first, so their dependants are
        // still to come.
        made = made.then([run, name](bool fileMade) {
            if (!fileMade)
                run->skipped.append(dependantsOf(name));
            return fileMade;
        });
    }
    return made
        .then([run](bool resourceMade) {
            if (!resourceMade)
                run->allMade = false;
            return createNext(run);
        })
        .unwrap();
}

} // namespace

// Each need follows from one missing file. If only the main public key file is gone, newKeyPairs
// stays false and mainPublicKey is true, so the public key has to come from the stored private key
// and no new pair is made.
FirstRunNeeds firstRunNeeds(const MissingResources &missing) {
    const auto isMissing = [&](const char *name) {
        return missing.fileNames.contains(QLatin1String(name));
    };
    FirstRunNeeds needs;
    needs.newKeyPairs = isMissing(layout::file::encKeys);
    needs.mainPublicKey = isMissing(layout::file::publicKey);
    needs.fileTransferPublicKey = isMissing(layout::file::fileTransferPublicKey);
    needs.newFileKeys = isMissing(layout::file::indKeys);
    for (const QString &name : layout::encryptedDataFiles()) {
        if (missing.fileNames.contains(name))
            needs.dataFiles.append(name);
    }
    return needs;
}

// Fills only the slots of the form that are still empty, so calling it again with the same form,
// for instance after a failure, keeps the keys already made.
QFuture<void> makeFormKeys(const std::shared_ptr<FirstRunKeys> &form, const FirstRunNeeds &needs) {
    // Keys are made for all encrypted data files and not just the missing ones, because a new
    // per-file key file has an entry for each of them.
    if (needs.newFileKeys && form->fileKeys.isEmpty()) {
        for (const QString &name : layout::encryptedDataFiles())
            form->fileKeys.insert(name, SecureBytes(pod_crypto::randomBytes(fileKeyLength)));
    }
    if (!needs.newKeyPairs)
        return QtFuture::makeReadyFuture();
    QObject *context = lastingContext();
    // The member pointer says which of the two key fields to fill, so both pairs share this code.
    // Running the continuation on the context object has the form written in that object's thread.
    const auto make = [form, context](RsaPrivateKey FirstRunKeys::*slot) {
        if (!((*form).*slot).isNull())
            return QtFuture::makeReadyFuture();
        return RsaPrivateKey::generateAsync(2048).then(
            context, [form, slot](pod_crypto::Result<RsaPrivateKey> key) {
                if (!key)
                    throw KeyError(QStringLiteral("The key pair could not be made: ") +
                                   key.error());
                (*form).*slot = std::move(key).value();
            });
    };
    // The second pair is started only when the first is done. If the first fails, its KeyError
    // passes through and the second is not begun.
    return make(&FirstRunKeys::mainKey)
        .then(context, [make] { return make(&FirstRunKeys::fileTransferKey); })
        .unwrap();
}

// Has three outcomes: the keys; nothing when a stored value does not open under the master key;
// and a KeyError when a key file cannot be read or lacks a value that is needed. When nothing
// stored is needed, the answer is an empty set of keys and not "nothing".
QFuture<std::optional<FirstRunKeys>> readStoredKeys(const solid_oidc::AuthData &authData,
                                                    const QString &webId,
                                                    const MasterKey &masterKey,
                                                    const FirstRunNeeds &needs) {
    auto read = std::make_shared<StoredRead>();
    read->masterKey = masterKey.bytes();
    read->needs = needs;
    const auto answer = [read]() -> std::optional<FirstRunKeys> {
        if (!read->opens)
            return std::nullopt;
        return read->keys;
    };
    // Begins as a finished future, so that the read of the per-file keys can be chained the same
    // way whether or not the private keys had to be read.
    QFuture<void> privateKeys = QtFuture::makeReadyFuture();
    if (needs.storedKeyPairs()) {
        privateKeys = readKeyFile(authData, layout::podUrl(webId, layout::encKeysPath()))
                          .then([read](const QString &text) { takePrivateKeys(*read, text); });
    }
    if (!needs.storedFileKeys())
        return privateKeys.then(answer);
    const QString indKeysUrl = layout::podUrl(webId, layout::indKeysPath());
    return privateKeys.then([authData, indKeysUrl] { return readKeyFile(authData, indKeysUrl); })
        .unwrap()
        .then([read, answer](const QString &text) {
            // After a private key has failed to open, the entries are left alone. Looking at them
            // could throw for a missing entry and hide the answer that the security key does not
            // fit.
            if (read->opens)
                takeFileKeys(*read, text);
            return answer();
        });
}

// The starting texts by file name, in plain form; firstRunFileValues passes them on to
// createIndKeys to be encrypted. The other encrypted data files have no entry here.
QHash<QString, QString> firstRunInitialBodies(const OrderedMap<QString> &profileValues,
                                              const solid_oidc::AuthData &authData) {
    return {
        {QLatin1String(layout::file::profile), genPrivateProfileBody(profileValues, authData)},
        {QLatin1String(layout::file::observations), observationsTemplate()},
        {QLatin1String(layout::file::bloodGlucose), bloodGlucoseTemplate()},
    };
}

// Builds every value the file texts need, without sending anything. Only the parts named in needs
// are filled, and a key that is needed but absent throws before the caller has anything to write.
InitialFileValues firstRunFileValues(const QString &webId, const QString &fullName,
                                     const MasterKey &masterKey,
                                     const QHash<QString, QString> &initialBodies,
                                     const FirstRunKeys &keys, const FirstRunNeeds &needs) {
    InitialFileValues values;
    values.webId = webId;
    values.fullName = fullName;
    const auto requireKey = [](const RsaPrivateKey &key) -> const RsaPrivateKey & {
        if (key.isNull())
            throw KeyError(QStringLiteral("A key pair of the first run is missing."));
        return key;
    };
    // Both private keys are wrapped under the master key in separate calls, and each result brings
    // its own IV, which is stored beside it. The key file holds both pairs, so both must be
    // present even if only one public key file is missing.
    if (needs.newKeyPairs) {
        const WrappedValue main =
            wrapValue(requireKey(keys.mainKey).toPkcs1Pem().bytes(), masterKey.bytes());
        const WrappedValue transfer =
            wrapValue(requireKey(keys.fileTransferKey).toPkcs1Pem().bytes(), masterKey.bytes());
        values.encKeysBody =
            genEncKeyBody(masterKey.checkValue(), main.value, main.ivz, transfer.value,
                          transfer.ivz, layout::podUrl(webId, layout::encKeysPath()));
    }
    if (needs.mainPublicKey)
        values.publicKey =
            dividePubKeyStr(QString::fromLatin1(requireKey(keys.mainKey).publicKeyPem()));
    if (needs.fileTransferPublicKey)
        values.fileTransferPublicKey =
            dividePubKeyStr(QString::fromLatin1(requireKey(keys.fileTransferKey).publicKeyPem()));

    if (!needs.newFileKeys && needs.dataFiles.isEmpty())
        return values;
    // A new per-file key file must list all encrypted files, so all of them need a key. Otherwise
    // only the missing data files do, and the stored key file stays as it is.
    const QStringList sealed = needs.newFileKeys ? layout::encryptedDataFiles() : needs.dataFiles;
    for (const QString &name : sealed) {
        // A name without a key gives an empty value of size 0, so this one test catches both an
        // absent key and one of the wrong length.
        if (keys.fileKeys.value(name).size() != fileKeyLength)
            throw KeyError(QStringLiteral("The per-file key of %1 is missing.").arg(name));
    }
    const QList<IndKeyMaterial> material = createIndKeys(masterKey, initialBodies, keys.fileKeys);
    for (const IndKeyMaterial &file : material) {
        // The material can cover more files than are missing, as when the whole key file is new.
        // Only missing files get values here, so a data file already on the pod is not given a new
        // text.
        if (needs.dataFiles.contains(file.fileName))
            values.dataFiles.insert(file.fileName, {file.ivz, file.encryptVal});
    }
    if (needs.newFileKeys)
        values.indKeysBody = genIndKeyFileBody(material);
    return values;
}

QFuture<bool> createFirstRunResources(const solid_oidc::AuthData &authData, const QString &webId,
                                      const MissingResources &missing,
                                      const InitialFileValues &values) {
    auto run = std::make_shared<Creation>();
    run->authData = authData;
    run->webId = webId;
    run->podRoot = layout::podRoot(webId);
    run->folders = missing.folders;
    run->files = missing.files;
    run->fileNames = missing.fileNames;
    // Has to run before the loop below, which adds the bodies by the new order of the files.
    keyFilesFirst(*run);
    // Every text is made before the first write, so the journal holds them all.
    FirstRunJournal journal;
    journal.webId = webId;
    for (qsizetype i = 0; i < run->files.size(); ++i) {
        const QString &url = run->files.at(i);
        try {
            // Making a text can throw, for one file without harm to the others: its body stays
            // empty so that the lists keep the same length, it gets no journal entry, and
            // createNext later counts it as not made.
            const QString body = initialFileBody(run->fileNames.at(i), url, values);
            run->bodies.append(body);
            journal.files.append({url, body});
        } catch (const std::exception &error) {
            qCWarning(lcModels).noquote()
                << "no body for" << logText(url) << ":" << logText(error.what());
            run->bodies.append(std::nullopt);
        }
    }
    // With nothing missing no journal is written, and createNext finishes at once with true, which
    // also removes a journal left by an earlier run.
    if (!run->folders.isEmpty() || !run->files.isEmpty()) {
        // Without it the setup still runs; only a later repair would not know its files.
        if (!writeFirstRunJournal(journal))
            qCWarning(lcModels) << "the setup runs without its journal";
    }
    return createNext(run);
}

} // namespace models
