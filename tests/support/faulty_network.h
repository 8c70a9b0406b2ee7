// A network manager for the tests that counts the app's requests and lets a
// test have the server refuse the ones it picks.
#pragma once

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QStringList>

#include <functional>

namespace plovar::test {

// The app's network manager in the tests: counts every request the app makes
// (the login library's and the pod's; the test browser has its own) and
// sends a request that `refuse` picks with a broken token, so that the
// server itself refuses it (401). `alter` changes a request before it goes,
// so that the server answers what a server that misreads it would.
class FaultyNetwork : public QNetworkAccessManager {
public:
    std::function<bool(const QByteArray &method, const QNetworkRequest &request)> refuse;
    std::function<void(QNetworkRequest &request)> alter;
    int requests = 0;
    int refused = 0;
    QStringList seen;                                      // "METHOD path"
    std::function<void(const QString &request)> onRequest; // told of each request as it starts

    static QByteArray methodOf(Operation op, const QNetworkRequest &request) {
        switch (op) {
        case GetOperation:
            return "GET";
        case HeadOperation:
            return "HEAD";
        case PostOperation:
            return "POST";
        case PutOperation:
            return "PUT";
        case DeleteOperation:
            return "DELETE";
        default:
            return request.attribute(QNetworkRequest::CustomVerbAttribute).toByteArray();
        }
    }

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request,
                                 QIODevice *data) override {
        ++requests;
        const QByteArray method = methodOf(op, request);
        seen.append(QString::fromLatin1(method) + QLatin1Char(' ') + request.url().path());
        if (onRequest)
            onRequest(seen.last());
        QNetworkRequest sent = request;
        if (alter)
            alter(sent);
        if (refuse && refuse(method, request)) {
            ++refused;
            sent.setRawHeader("Authorization", "DPoP refused-by-the-test");
        }
        return QNetworkAccessManager::createRequest(op, sent, data);
    }
};

} // namespace plovar::test
