#include "screens/main/key_change_recovery.h"

#include "utils/shell_log.h"
#include "widgets/alert_dialog.h"

#include <models/common/key_change.h>
#include <models/common/key_change_journal.h>

#include <optional>

namespace plovar {

namespace {

QFuture<KeyChangeSettlement> checkStoredKey(models::KeyStore &store, const AuthDataPtr &authData,
                                            const QString &webId,
                                            const models::HttpTransport &transport) {
    return models::getLocalStorageSecureKey(store, webId)
        .then([authData, webId, transport](const QString &stored) {
            if (stored.isEmpty())
                return QtFuture::makeReadyFuture(KeyChangeSettlement{});
            return keyOpensFileKeys(stored, authData, webId, transport).then([](bool opens) {
                if (opens)
                    return KeyChangeSettlement{};
                qCWarning(lcShell) << "the stored key does not open the per-file keys";
                return KeyChangeSettlement{QLatin1String(fileKeysClosedNotice), true, false};
            });
        })
        .unwrap();
}

} // namespace

QFuture<KeyChangeSettlement> settleKeyChangeAtLogin(models::KeyStore &store,
                                                    const AuthDataPtr &authData,
                                                    const QString &webId, bool podComplete,
                                                    const models::HttpTransport &transport) {
    models::KeyStore *keyStore = &store;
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
            if (recovery->found && recovery->inForce == models::KeyInForce::Elsewhere) {
                // Nothing was written: the key kept (if any) still meets the
                // key check as when no journal was found.
                QString notice = QLatin1String(keyChangedElsewhereNotice);
                if (!recovery->keyKept)
                    notice += QLatin1String(enterNewKeyNotice);
                if (!podComplete)
                    return QtFuture::makeReadyFuture(KeyChangeSettlement{notice, false, false});
                return checkStoredKey(*keyStore, authData, webId, transport)
                    .then([notice](KeyChangeSettlement settlement) {
                        if (settlement.notice.isEmpty())
                            settlement.notice = notice;
                        return settlement;
                    });
            }
            if (recovery->found) {
                if (recovery->inForce == models::KeyInForce::Old)
                    return QtFuture::makeReadyFuture(
                        KeyChangeSettlement{QLatin1String(keyChangeUndoneNotice), false, true});
                QString notice = QLatin1String(keyChangeCompletedNotice);
                if (!recovery->keyKept)
                    notice += QLatin1String(enterNewKeyNotice);
                return QtFuture::makeReadyFuture(KeyChangeSettlement{notice, false, true});
            }
            if (!podComplete)
                return QtFuture::makeReadyFuture(KeyChangeSettlement{});
            return checkStoredKey(*keyStore, authData, webId, transport);
        })
        .unwrap();
}

QFuture<bool> keyOpensFileKeys(const QString &key, const AuthDataPtr &authData,
                               const QString &webId, const models::HttpTransport &transport) {
    if (!authData)
        return QtFuture::makeReadyFuture(true);
    return models::checkKeyFit(key, *authData, webId, transport)
        .then([](models::KeyFit fit) { return fit != models::KeyFit::FileKeysClosed; })
        .onFailed([](const std::exception &error) {
            qCWarning(lcShell) << "whether the key opens the per-file keys is not known:"
                               << error.what();
            return true;
        });
}

void tellOfUnfinishedKeyChange(QWidget *loginScreen) {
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
