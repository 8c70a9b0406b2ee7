#pragma once

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QString>
#include <QUrl>

#include <utility>

class QNetworkAccessManager;

namespace models {

// The one network access manager of the app. The app may hand in its own
// (it must live on the UI thread and outlive every request); otherwise one is
// made on first use.
QNetworkAccessManager &networkAccessManager();
void setNetworkAccessManager(QNetworkAccessManager *manager);

using HttpHeaders = QList<std::pair<QByteArray, QByteArray>>;

struct HttpReply {
    int status = 0; // the HTTP status of the last answer
    QByteArray body;
};

enum class Credentials {
    None,     // redirects are followed like a browser would
    Attached, // the request carries a token or proof: redirects stay on its origin
};

// Sends one request and answers the server's reply, whatever its status.
// Headers are sent as given, in order. A body is sent as given; a request with
// a body method (POST, PUT, PATCH) gets "; charset=utf-8" added to a
// Content-Type that names no charset. At most five redirects are followed.
// A request that gets no HTTP answer fails with TransportError.
QFuture<HttpReply> sendRequest(const QByteArray &method, const QUrl &url,
                               const HttpHeaders &headers, const QByteArray &body,
                               Credentials credentials);

} // namespace models
