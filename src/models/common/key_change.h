#pragma once

// The change of the security key, as one transaction over the pod:
//   0. a change of this pod left unfinished on this device (its journal,
//      key_change_journal.h) is finished first;
//   1. read enc-keys.ttl and ind-keys.ttl (with their ETags) and the
//      consent document;
//   2. open everything with the old key and check it (each private key is a
//      PEM text, each per-file key the Base64 of 32 bytes, the consent
//      document opens) and build the new texts; any failure ends the change
//      here, with nothing written;
//   3. write the journal: each file's address, text read and new text;
//   4. write enc-keys.ttl, ind-keys.ttl and the consent document in this
//      order, each by PUT with If-Match, settled by the pod as every write is
//      (settled_write.h), and read each back before the next: a file counts
//      as written only when it reads back as the new text, whatever the PUT
//      was answered (a lost answer, a 401 for the HTTP stack's resend, a
//      time-out, a cut upload). A PUT without a clear answer that does not
//      read back as written is fenced first, so that when it arrives late it
//      meets 412 instead of landing on a pod already judged;
//   5. when a file does not read back as written: read every file again and
//      put back each that holds what this change sent, or part of it (a cut
//      upload): If-Match the version just read, settled and read back too.
//      What the files that are there hold decides: a file that is gone (the
//      patient deleted it in another app) holds no key and is left gone,
//      never made again; only a file that holds a third text was changed
//      since elsewhere, and then nothing is put back at all. A file whose PUT
//      stayed unsettled and still holds its text from before is fenced
//      before anything is put back (when it cannot be for want of an answer,
//      the change stays unfinished; on a server that keeps no versions there
//      is nothing to fence on, and the files are taken as read);
//   6. every file written (or, read again in step 5, every file there holds
//      its new text): the new key is put in force on this device (in the key
//      store when the remember flag is "true", else in the in-memory holder);
//      then the journal goes. After step 5 the journal also goes when every
//      file there read back as before, or one holds a third text and the pod
//      opens whole under one key; otherwise it stays (no journal goes while
//      no key opens every file there), and the next login finishes the
//      change (recoverKeyChange) the same way.
// The data files themselves are never re-encrypted: only their keys are
// wrapped anew. The new key is never written anywhere but the key store.

#include "models/common/http_client.h"
#include "models/common/key_change_journal.h"
#include "models/common/key_store.h"

#include <solid_oidc/auth_data.h>

#include <QByteArray>
#include <QFuture>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace models {

// One file of a key change: as read, and as it is to be written.
struct KeyChangeFile {
    QString url;
    QByteArray etag;     // its version at the read
    QString original;    // the text read: put back when a later write fails
    QString replacement; // the text under the new key
};

struct KeyChangePlan {
    KeyChangeFile encKeys;
    KeyChangeFile indKeys;
    // None when the pod holds no consent document, or one without a value.
    std::optional<KeyChangeFile> consent;

    // The files in the order they are written.
    QList<KeyChangeFile> files() const;
};

// Steps 1 and 2. Fails with PodError when a file cannot be read, ReaderError
// when one is not in its form, and KeyError when the old key does not open
// the key material or something opened is damaged.
QFuture<KeyChangePlan> prepareKeyChange(const QString &oldKey, const QString &newKey,
                                        const solid_oidc::AuthData &authData, const QString &webId,
                                        const HttpTransport &transport = sendRequest);

// Single writes of a plan's file: the new text by PUT, If-Match its read;
// "ok" when the pod answered 2xx, "error" otherwise. They read nothing back
// and put nothing back: changeSecurityKey is the transaction.
QFuture<QString> updateEncKeyFile(const KeyChangePlan &plan, const solid_oidc::AuthData &authData,
                                  const HttpTransport &transport = sendRequest);
QFuture<QString> updateIndKeyFile(const KeyChangePlan &plan, const solid_oidc::AuthData &authData,
                                  const HttpTransport &transport = sendRequest);

// Which key the pod's key files belong to after an unfinished change was finished.
enum class KeyInForce {
    Old,       // every file there was put back: the key from before the change
    New,       // every file there held its new text: the key the change was made for
    Elsewhere, // a file held a third text: the key was changed elsewhere
               // since, and the pod opens whole under the key its key check
               // value names
    // The same, but the pod does not open whole under one key: a change made
    // elsewhere has not finished (nothing was written over it)
    ElsewhereUnfinished,
};

// Finishes a journal (one that readKeyChangeJournal answered): reads every
// file; when one holds a text that is neither of the journal's (nor the start
// of one), a change made elsewhere came after it and nothing is written
// (Elsewhere, or ElsewhereUnfinished when no key this device keeps opens the
// pod whole); otherwise each file that holds its text from before is fenced
// (the app that wrote the journal stopped, but a request of it may still
// arrive; a server without versions leaves nothing to fence on), and then,
// when each file there holds its new text the change is complete (New), else
// each file that holds the new text, or part of one of the texts, is put back
// and read back (Old). A file that is gone takes no part and stays gone. The
// journal is removed then, except on ElsewhereUnfinished.
// Fails with PodError (message::keyChangeUnfinished) when a file could not be
// read, fenced or put back; the journal then stays.
QFuture<KeyInForce> finishKeyChange(const KeyChangeJournal &journal,
                                    const solid_oidc::AuthData &authData,
                                    const HttpTransport &transport = sendRequest);

// What recoverKeyChange found and did.
struct KeyChangeRecovery {
    bool found = false; // a journal of the WebID was there (and is now finished)
    KeyInForce inForce = KeyInForce::Old;
    // Whether this device still keeps a key (stored under the WebID, or in
    // the holder) and it is the key in force; when not, the patient must
    // enter that key. Keys that are not the key in force are removed.
    bool keyKept = false;
    // The files of the change found gone (their names), left so.
    QStringList missing;
    // The server keeps no versions: a write of the change still on its way
    // could not be fenced, and may yet land.
    bool unversioned = false;
};

// The journal of the WebID, when there is one, finished (finishKeyChange),
// and the device's keys made to agree with the pod: a key stored under the
// WebID, or held in the holder (may be null), that does not pass the key check
// value in force is removed, and so is the stored master key then (those keys
// also tell whether a pod changed elsewhere opens whole). The journal stays
// while no key opens every file there (ElsewhereUnfinished). Fails as
// finishKeyChange does, with JournalError when the journal cannot be read,
// and with KeyStoreError.
QFuture<KeyChangeRecovery> recoverKeyChange(KeyStore &store, std::shared_ptr<SecureKey> holder,
                                            const solid_oidc::AuthData &authData,
                                            const QString &webId,
                                            const HttpTransport &transport = sendRequest);

// The whole change; the holder (not null) is the session's key holder. The
// remember flag is read first; then an unfinished change of the WebID is
// finished (a journal that cannot be read is passed over, and replaced by
// this change's): when there was one, the change stops there and fails with
// PodError carrying message::earlierKeyChangeUndone,
// message::earlierKeyChangeCompleted, message::keyChangedElsewhere or
// message::keyChangeElsewhereUnfinished (nothing of this change is written).
// Answers "ok" when every file was written and read back and the new key is
// in force: stored under the WebID (the holder emptied) and its master key
// under "encKey" when the flag is "true"; otherwise held in the holder, and a
// key and master key stored before removed. Answers "error" when a file did
// not read back as written and every file there then read back as before
// (the pod opens with the old key; the store and the holder are unchanged);
// the same on a server without versions where a write of the change may
// still be on its way fails with PodError (message::keyChangeUndoneUnversioned).
// Fails as prepareKeyChange does, with JournalError, or with the store's
// failure to read the flag, before anything is written; fails with PodError
// (message::keyChangeUnfinished) when a file could not be put back or fenced
// (the journal stays), with PodError (message::keyChangedElsewhere, the
// journal gone, or message::keyChangeElsewhereUnfinished when neither key
// opens the pod whole, the journal kept) when a file held a third text
// (nothing was put back), and passes a later failure of the store on (the
// pod then opens with the new key).
QFuture<QString> changeSecurityKey(KeyStore &store, std::shared_ptr<SecureKey> holder,
                                   const QString &oldKey, const QString &newKey,
                                   const solid_oidc::AuthData &authData, const QString &webId,
                                   const HttpTransport &transport = sendRequest);

// How a security key fits the files a key change rewrites: enc-keys.ttl (its
// key check value), ind-keys.ttl (its per-file keys) and the consent document.
enum class KeyFit {
    Opens,       // every one of them opens with the key
    NotTheKey,   // none of them does
    PartlyOpens, // some do and some do not: a key change did not finish (made
                 // elsewhere, when this device keeps no record of it)
};

// Reads enc-keys.ttl, ind-keys.ttl and, unless those two already disagree,
// the consent document, one after the other. A file with nothing to open (no
// consent document, or one without a value; an ind-keys.ttl without per-file
// keys) counts for neither side. Fails with ReadError (its status) when a file
// cannot be read (the consent document: answered other than 200 or 404),
// TransportError when a read gets no answer, and ReaderError when a key file
// is not in its form.
QFuture<KeyFit> checkKeyFit(const QString &key, const solid_oidc::AuthData &authData,
                            const QString &webId, const HttpTransport &transport = sendRequest);

namespace message {
inline constexpr const char *earlierKeyChangeUndone =
    "An earlier change of your security key had not finished. It has now been undone: your "
    "current security key still opens your data. Please try the change again.";
inline constexpr const char *earlierKeyChangeCompleted =
    "An earlier change of your security key had not finished. It has now been completed: the "
    "new key of that change opens your data from now on. Please enter it on the Secure tab.";
inline constexpr const char *keyChangedElsewhere =
    "Your security key has been changed on another device since this device began its change "
    "of it. That change stands: this device has written nothing over it. Please use the "
    "security key set on that device.";
inline constexpr const char *keyChangeUndoneUnversioned =
    "Your security key was not changed: a key file did not take the change, and every file was "
    "put back as it was, so your current security key still opens your data. Your pod's server "
    "does not say which version of a file it holds, so the app cannot rule out that a write of "
    "this change, still on its way, reaches your POD later.";
inline constexpr const char *keyChangeElsewhereUnfinished =
    "Your security key was not changed: a change of the security key made on another device "
    "has not finished, and this device has written nothing over it. Log in on that device to "
    "let it finish the change, then try again here.";
} // namespace message

} // namespace models
