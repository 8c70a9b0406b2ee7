// Shared pieces of the shell tests: a signed-in state with a token of a chosen
// expiry, and key, log and clock services whose answers the test sets.
#pragma once

#include "shell/shell_services.h"
#include "shell/signed_in.h"

#include <models/common/key_change.h>
#include <models/common/pod_error.h>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPromise>
#include <QStringList>

#include <stdexcept>

namespace plovar::test {

inline const QString testWebId = QStringLiteral("http://localhost:3000/alice/profile/card#me");

// An unsigned JWT whose payload holds the expiry and the WebID.
inline QString makeToken(const QDateTime &expiry) {
    // Each part is compact JSON in base64url without padding, the form JWT readers expect, so the
    // dots stay free to separate the parts.
    const auto part = [](const QJsonObject &json) {
        return QJsonDocument(json)
            .toJson(QJsonDocument::Compact)
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    };
    const QByteArray header = part({{"alg", "RS256"}, {"typ", "JWT"}});
    // The expiry is written in whole seconds, so a token's own expiry can lie up to a second
    // before the time asked for.
    const QByteArray payload =
        part({{"exp", double(expiry.toSecsSinceEpoch())}, {"webid", testWebId}});
    // The third segment is a constant, not computed from the other two; it only gives the token
    // its three-part shape.
    return QString::fromLatin1(header + '.' + payload + ".c2lnbmF0dXJl");
}

inline AuthDataPtr makeAuth(const QDateTime &expiry) {
    auto auth = std::make_shared<solid_oidc::AuthData>();
    auth->accessToken = makeToken(expiry);
    auth->logoutUrl = QStringLiteral("null");
    return auth;
}

// The optional key, key-valid and remember values stay unset, which is not the same as false or
// empty: describe() prints them only when set.
inline MainScreenArgs signedIn(const QString &page, const AuthDataPtr &auth) {
    MainScreenArgs args;
    args.authData = auth;
    args.webId = testWebId;
    args.page = page;
    return args;
}

// Key store, pod and clock as the test sets them; counts every call.
struct FakeServices {
    QString storedKey = QStringLiteral("stored-key");
    // False makes both key checks refuse even the stored key; verifyFails is looked at first and
    // wins over it.
    bool keyValid = true;
    bool remember = true;
    bool verifyFails = false;
    // What the full key check answers for the stored key (any other key: NotTheKey).
    models::KeyFit storedKeyFit = models::KeyFit::Opens;
    // Taken once and then standing still, so a token expires only when a test moves this value.
    QDateTime now = QDateTime::currentDateTimeUtc();

    int plainKeyReads = 0;
    // Shared by verifyEncKey and checkKeyFit, and raised before a failure is reported, so failed
    // checks count too.
    int verifications = 0;
    int rememberReads = 0;
    QStringList logEntries; // "category|subject|activity"
    QList<QUrl> openedUrls;

    // Opened links and clock reads are left out, so an expiry guard may ask the time and calls()
    // still gives 0.
    int calls() const { return plainKeyReads + verifications + rememberReads + logEntries.size(); }

    // Returns a future that already holds its result, so no thread or timer is involved; code that
    // queues its continuation still needs the event loop to run.
    template<typename T>
    static QFuture<T> ready(const T &value) {
        QPromise<T> promise;
        promise.start();
        promise.addResult(value);
        promise.finish();
        return promise.future();
    }

    // The lambdas hold this object's address and read its fields when called: it must outlive the
    // services, and a later change of a field shows in services already handed out.
    ShellServices services() {
        ShellServices s;
        s.getSecureKeyPlain = [this](const SecureKeyHolder &, const QString &) {
            ++plainKeyReads;
            return ready(storedKey);
        };
        s.verifyEncKey = [this](const QString &key, const solid_oidc::AuthData &) {
            ++verifications;
            if (verifyFails) {
                // The error travels inside the future, so the caller meets it when taking the
                // result and not at the call.
                QPromise<bool> promise;
                promise.start();
                promise.setException(std::make_exception_ptr(
                    std::runtime_error("Failed to fetch file content! Try again in a while.")));
                promise.finish();
                return promise.future();
            }
            return ready(keyValid && key == storedKey);
        };
        s.checkKeyFit = [this](const QString &key, const solid_oidc::AuthData &, const QString &) {
            ++verifications;
            if (verifyFails) {
                QPromise<models::KeyFit> promise;
                promise.start();
                promise.setException(std::make_exception_ptr(models::TransportError(
                    QStringLiteral("localhost did not answer within 30 s."))));
                promise.finish();
                return promise.future();
            }
            // The condition groups as (keyValid and same key), so storedKeyFit is the answer only
            // for the stored key while keyValid holds.
            return ready(keyValid && key == storedKey ? storedKeyFit : models::KeyFit::NotTheKey);
        };
        s.getEncKeyCheckbox = [this](const QString &) {
            ++rememberReads;
            return ready(remember);
        };
        s.writeLogData = [this](const QString &, const solid_oidc::AuthData &,
                                const QString &category, const QString &subject,
                                const QString &activity) {
            logEntries.append(category + QLatin1Char('|') + subject + QLatin1Char('|') + activity);
        };
        s.now = [this] {
            return now;
        };
        s.openUrl = [this](const QUrl &url) {
            openedUrls.append(url);
            return true;
        };
        return s;
    }
};

// Lets queued continuations run.
inline void settle() {
    // One queued step may queue the next, hence several rounds; the loop is bounded and does not
    // wait for timers that are not yet due.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
}

} // namespace plovar::test
