/*
 * Decides at login which security key the patient can go on with, and what to tell them.
 * settleKeyChangeAtLogin() first lets the models layer recover a recorded key change; where that
 * leaves the stored key in doubt and the pod is complete, checkStoredKey() tests the key against
 * the pod and removes it if it does not fit. The outcome travels as a KeyChangeSettlement through
 * chained futures. The two functions at the end show the notices as dialogs.
 */
#include "screens/main/key_change_recovery.h"

#include "utils/shell_log.h"
#include "widgets/alert_dialog.h"

#include <models/common/key_change.h>
#include <models/common/key_change_journal.h>

#include <optional>

namespace plovar {

namespace {

// A stored key is kept only while it opens every file of a key change.
QFuture<KeyChangeSettlement> checkStoredKey(models::KeyStore &store, const AuthDataPtr &authData,
                                            const QString &webId,
                                            const models::HttpTransport &transport) {
    // The continuations can run after this function has returned, so they hold the store by
    // address: the caller must keep it alive until the future has finished.
    models::KeyStore *keyStore = &store;
    return models::getLocalStorageSecureKey(store, webId)
        .then([keyStore, authData, webId, transport](const QString &stored) {
            // Nothing to test: the default settlement has no notice and no flag set.
            if (stored.isEmpty() || !authData)
                return QtFuture::makeReadyFuture(KeyChangeSettlement{});
            // A failed check becomes an empty optional, which keeps "not known" apart from a real
            // answer. The handler stands before the next step, so it does not catch failures of
            // the removal further down.
            return models::checkKeyFit(stored, *authData, webId, transport)
                .then([](models::KeyFit fit) { return std::optional<models::KeyFit>(fit); })
                .onFailed([](const std::exception &error) {
                    qCWarning(lcShell)
                        << "whether the stored key opens the pod is not known:" << error.what();
                    return std::optional<models::KeyFit>();
                })
                .then([keyStore, webId](const std::optional<models::KeyFit> &fit) {
                    // Not knowing counts like a fit here: a passing read failure must not cost the
                    // patient a good key.
                    if (!fit || *fit == models::KeyFit::Opens)
                        return QtFuture::makeReadyFuture(KeyChangeSettlement{});
                    // Either refusal opens the key input, but they are told apart: a partial fit
                    // carries a notice, while a key that opens nothing sets storedKeyRefused and
                    // leaves the notice empty.
                    KeyChangeSettlement refused;
                    refused.keyInputFirst = true;
                    if (*fit == models::KeyFit::PartlyOpens) {
                        qCWarning(lcShell) << "the stored key opens only some of the key files";
                        refused.notice = QLatin1String(fileKeysClosedNotice);
                    } else {
                        qCWarning(lcShell) << "the stored key does not open the pod";
                        refused.storedKeyRefused = true;
                    }
                    // If the store cannot remove the key, the refusal still stands, and
                    // keyInputFirst makes the road ask although a key is stored.
                    return models::removeStoredKeys(*keyStore, webId)
                        .then([refused] { return refused; })
                        .onFailed([refused](const models::KeyStoreError &error) {
                            qCWarning(lcShell)
                                << "the refused key could not be removed:" << error.message();
                            return refused;
                        });
                })
                .unwrap();
        })
        .unwrap();
}

// What the patient is told of a change of this device's finished or undone:
// the key that opens the data, the files found gone, and on a server without
// versions that a late write of it cannot be ruled out.
QString finishedNotice(const models::KeyChangeRecovery &recovery) {
    // Every value but Old reads as completed, so the caller must sort out the Elsewhere cases
    // first.
    const bool undone = recovery.inForce == models::KeyInForce::Old;
    QString notice;
    if (recovery.missing.isEmpty()) {
        notice = QLatin1String(undone ? keyChangeUndoneNotice : keyChangeCompletedNotice);
    } else {
        notice = QLatin1String(undone ? keyChangeUndoneFileGoneNotice
                                      : keyChangeCompletedFileGoneNotice);
        // With "a" and "b" missing, the sentence ends in "not made again: a, b."
        notice +=
            QString::fromLatin1(filesGoneNotice).arg(recovery.missing.join(QStringLiteral(", ")));
    }
    if (recovery.unversioned)
        notice += QLatin1String(lateWriteNotRuledOutNotice);
    // After an undone change the previous key still counts, so no new one is asked for.
    if (!undone && !recovery.keyKept)
        notice += QLatin1String(enterNewKeyNotice);
    return notice;
}

} // namespace

QFuture<KeyChangeSettlement> settleKeyChangeAtLogin(models::KeyStore &store,
                                                    const AuthDataPtr &authData,
                                                    const QString &webId, bool podComplete,
                                                    const models::HttpTransport &transport) {
    models::KeyStore *keyStore = &store;
    // authData is dereferenced at once and must not be null. Of the failures, JournalError alone
    // is handled below; others pass over the remaining steps and reach the caller.
    return models::recoverKeyChange(store, nullptr, *authData, webId)
        .then([](const models::KeyChangeRecovery &recovery) {
            return std::optional<models::KeyChangeRecovery>(recovery);
        })
        .onFailed([](const models::JournalError &error) {
            // Nothing can be finished from a record that cannot be read; the
            // key check below still keeps a home page that opens nothing away.
            qCWarning(lcShell) << "the key change record is not usable:" << error.message();
            return std::optional<models::KeyChangeRecovery>(models::KeyChangeRecovery{});
        })
        .then([keyStore, authData, webId, podComplete,
               transport](const std::optional<models::KeyChangeRecovery> &recovery) {
            // Both branches above return a filled optional, so it is read without a test.
            const bool elsewhere = recovery->inForce == models::KeyInForce::Elsewhere ||
                                   recovery->inForce == models::KeyInForce::ElsewhereUnfinished;
            // Comes before the plain test of found, because finishedNotice() has no wording for a
            // change made elsewhere.
            if (recovery->found && elsewhere) {
                // Nothing was written: the key kept (if any) still meets the
                // key check as when no journal was found.
                QString notice;
                if (recovery->inForce == models::KeyInForce::ElsewhereUnfinished) {
                    notice = QLatin1String(keyChangeElsewhereUnfinishedNotice);
                } else {
                    notice = QLatin1String(keyChangedElsewhereNotice);
                    if (!recovery->keyKept)
                        notice += QLatin1String(enterNewKeyNotice);
                }
                // On an incomplete pod the stored key is not tested; the notice goes out alone.
                if (!podComplete)
                    return QtFuture::makeReadyFuture(KeyChangeSettlement{notice, false, false});
                return checkStoredKey(*keyStore, authData, webId, transport)
                    .then([notice](KeyChangeSettlement settlement) {
                        // The key check's own notice wins, as it describes what the pod's files
                        // showed just now. A key that opens nothing brings no notice, so this one
                        // fills the gap.
                        if (settlement.notice.isEmpty())
                            settlement.notice = notice;
                        return settlement;
                    });
            }
            // Returns without the key check. The last value, podWritten, tells the road that files
            // were written.
            if (recovery->found)
                return QtFuture::makeReadyFuture(
                    KeyChangeSettlement{finishedNotice(*recovery), false, true});
            if (!podComplete)
                return QtFuture::makeReadyFuture(KeyChangeSettlement{});
            return checkStoredKey(*keyStore, authData, webId, transport);
        })
        .unwrap();
}

void tellOfUnfinishedKeyChange(QWidget *loginScreen) {
    // No WebID is known before login, so this asks after any journal at all.
    if (!models::anyKeyChangeJournal())
        return;
    showAlertDialog(loginScreen, QLatin1String(keyChangeNoticeTitle),
                    QLatin1String(unfinishedAtStartNotice), true);
}

void showKeyChangeNotice(QWidget *page, const QString &notice) {
    if (page && !notice.isEmpty())
        showAlertDialog(page, QLatin1String(keyChangeNoticeTitle), notice, true);
}

} // namespace plovar
