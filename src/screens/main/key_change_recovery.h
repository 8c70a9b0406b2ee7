#pragma once

#include "shell/signed_in.h"

#include <models/common/http_client.h>
#include <models/common/key_store.h>

#include <QFuture>
#include <QString>

class QWidget;

namespace plovar {

// What the login road takes from the key change check at login.
struct KeyChangeSettlement {
    QString notice;             // told to the patient over the page the road opens ("" none)
    bool keyInputFirst = false; // the key input opens even when a key is stored
    bool podWritten = false;    // a change was finished or undone: the key and data files were written
    bool storedKeyRefused = false; // the stored key opens nothing of the pod (it is gone)
};

// The login road's step after the structure check. A key change of the
// WebID left unfinished on this device is finished (models::recoverKeyChange):
// the notice says which key opens the data now (with the files of the change
// found deleted, and, on a server without versions, that a late write of the
// change cannot be ruled out), and a stored key that is not that key is gone
// from the store, so the road opens the key input. When the
// key was changed on another device since, nothing is written and the key
// check below runs too; the notice says that change stands only when the pod
// opens whole under one key, and otherwise that it has not finished. Without
// a journal, on a complete pod, the stored key is checked against every file
// a key change rewrites (models::checkKeyFit): one that opens only some of
// them (a change made elsewhere did not finish) or none is removed from the
// store, and the road opens the key input, with a notice or the key input's
// message, instead of a home page that cannot open the record. When the check
// cannot be made (a read fails) the stored key stays and the road goes on.
// Fails with PodError (the change's message) when the change could not be
// finished now: the journal stays for the next login. The key check reads
// the key files through transport.
QFuture<KeyChangeSettlement>
settleKeyChangeAtLogin(models::KeyStore &store, const AuthDataPtr &authData, const QString &webId,
                       bool podComplete,
                       const models::HttpTransport &transport = models::sendRequest);

// At start, over the login screen: a notice when this device keeps a key
// change that did not finish.
void tellOfUnfinishedKeyChange(QWidget *loginScreen);

// The login road's notice over the page it opened (nothing when empty).
void showKeyChangeNotice(QWidget *page, const QString &notice);

inline constexpr const char *keyChangeNoticeTitle = "Security key";
inline constexpr const char *keyChangeUndoneNotice =
    "Your last change of the security key did not finish, so it has been undone: your POD is as "
    "it was before. Your previous security key is still the one that opens your data.";
inline constexpr const char *keyChangeCompletedNotice =
    "Your last change of the security key did not finish on this device, and it has now been "
    "completed. Your new security key opens your data from now on; the previous one no longer "
    "does.";
// The same two, when a file of the change had been deleted since it began
// (filesGoneNotice, with the names, follows).
inline constexpr const char *keyChangeUndoneFileGoneNotice =
    "Your last change of the security key did not finish, so it has been undone. Your previous "
    "security key is still the one that opens your data: it opens everything in your POD.";
inline constexpr const char *keyChangeCompletedFileGoneNotice =
    "Your last change of the security key did not finish on this device, and it has now been "
    "completed. Your new security key opens your data from now on: it opens everything in your "
    "POD, and the previous one no longer does.";
inline constexpr const char *filesGoneNotice =
    " Deleted from your POD since the change began, and not made again: %1.";
inline constexpr const char *lateWriteNotRuledOutNotice =
    " Your pod's server does not say which version of a file it holds, so the app cannot rule "
    "out that a write of that change, still on its way, reaches your POD later.";
inline constexpr const char *keyChangedElsewhereNotice =
    "Your last change of the security key on this device did not finish, and the key has been "
    "changed on another device since. That change stands: nothing was put back, and the "
    "security key set on that device is the one that opens your data.";
inline constexpr const char *keyChangeElsewhereUnfinishedNotice =
    "Your last change of the security key on this device did not finish, and a change of the "
    "security key made on another device since has not finished either: nothing was put back. "
    "Log in on that device to let it finish the change, then log in here again.";
inline constexpr const char *enterNewKeyNotice = " Please enter your new security key.";
inline constexpr const char *fileKeysClosedNotice =
    "Your security key opens only some of the keys of your POD: a change of the security key "
    "made on another device has not finished. Log in on that device to let it finish the "
    "change, then try again here.";
inline constexpr const char *unfinishedAtStartNotice =
    "A change of your security key did not finish on this device. Log in, and the app will "
    "finish it and tell you which key opens your data.";

} // namespace plovar
