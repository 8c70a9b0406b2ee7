#pragma once

// What the pod tests of the encrypted files share: a logged-in owner, waits
// on the pod calls, and plain reads and writes as the owner for seeding and
// checking files.

#include "login.h"
#include "solid_server.h"
#include "wait.h"

#include <models/pod_error.h>
#include <models/pod_layout.h>
#include <models/rest_api.h>

#include <QTest>

namespace plovar::test {

// The future's value; the test run stops when it does not finish or fails.
template<typename T>
T valueOf(const QFuture<T> &future) {
    if (!waitFor(future, 60000))
        qFatal("a pod call did not finish");
    try {
        return future.result();
    } catch (const std::exception &error) {
        qFatal("a pod call failed: %s", error.what());
    }
}

// The message of the future's failure, "" when it succeeded.
template<typename T>
QString failureOf(QFuture<T> future) {
    if (!waitFor(future, 60000))
        qFatal("a pod call did not finish");
    try {
        future.waitForFinished();
        if constexpr (!std::is_void_v<T>)
            future.result();
        return {};
    } catch (const models::PodError &error) {
        return error.message();
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    }
}

// The owner of a pod on the shared test server, logged in.
struct PodOwner {
    Account account;
    solid_oidc::AuthData auth;

    bool logIn(const QString &podName) {
        SolidServer &server = SolidServer::shared();
        account = server.createAccount(podName);
        if (account.webId.isEmpty())
            return false;
        auth = login(server, account);
        return !auth.accessToken.isEmpty();
    }

    const QString &webId() const { return account.webId; }
    QString url(const QString &path) const { return models::layout::podUrl(account.webId, path); }

    QString proof(const QString &fileUrl, const QByteArray &method) const {
        return models::makeProof(models::getRsaInfoAccessToken(auth), fileUrl, method);
    }
    // The text of a pod file ("" when it cannot be read).
    QString read(const QString &path) const {
        const QString fileUrl = url(path);
        return valueOf(models::fetchPrvData(fileUrl, auth.accessToken, proof(fileUrl, "GET")));
    }
    // Writes a whole Turtle file by PUT (missing folders are made); "ok"
    // when the server took it.
    QString put(const QString &path, const QString &body) const {
        const qsizetype slash = path.lastIndexOf(u'/');
        return valueOf(models::createItem(true, path.mid(slash + 1), body, account.webId, auth,
                                          path.left(slash), true, QStringLiteral("text/turtle")));
    }
    QString remove(const QString &path) const {
        return failureOf(models::deleteItem(auth, url(path)));
    }
};

} // namespace plovar::test
