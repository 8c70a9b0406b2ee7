#pragma once

#include "solid_server.h"

#include <solid_oidc/url_launcher.h>

#include <QNetworkAccessManager>
#include <QObject>
#include <QUrl>

#include <functional>

class QNetworkReply;

namespace plovar::test {

// Plays the patient's browser against the test server: walks the server's
// account pages over HTTP with its own cookie jar, as a person would click
// through them, and finally requests the redirect address so that the app's
// real listener receives it. Logout addresses get the server's confirm form.
class TestBrowser : public QObject, public solid_oidc::UrlLauncher {
    Q_OBJECT
public:
    enum class Mode {
        Login,         // log in and consent
        Cancel,        // press the server's cancel on the first page
        WrongPassword, // type a wrong password; the server refuses and the walk stops
        Ignore,        // note the address and do nothing, like a closed browser tab
        Refuse,        // no browser: openUrl answers false
    };
    Q_ENUM(Mode)

    explicit TestBrowser(Account account, Mode mode = Mode::Login, QObject *parent = nullptr);

    void setMode(Mode mode) { m_mode = mode; }
    Mode mode() const { return m_mode; }

    bool openUrl(const QUrl &url) override;

    // Every address the app asked to open, in order.
    QList<QUrl> openedUrls() const { return m_opened; }
    // The redirect delivered to the app's listener, and what the listener answered.
    QUrl deliveredRedirect() const { return m_delivered; }
    int listenerStatus() const { return m_listenerStatus; }
    QByteArray listenerPage() const { return m_listenerPage; }
    // Whether the last walk has ended, and how.
    bool isDone() const { return m_done; }
    bool succeeded() const { return m_ok; }
    QString error() const { return m_error; }

signals:
    void finished(bool ok, const QString &error);

private:
    void get(const QUrl &url);
    void onPage(QNetworkReply *reply);
    void prompt();
    void postJson(const QUrl &url, const QJsonObject &body);
    void follow(const QUrl &location);
    void deliver(const QUrl &redirect);
    void logout(const QUrl &url);
    void finish(bool ok, const QString &error = {});
    QUrl accountUrl(const char *path) const;

    Account m_account;
    Mode m_mode;
    QNetworkAccessManager m_network; // the browser, with its own cookies
    QNetworkAccessManager m_plain;   // requests to the app's listener
    QList<QUrl> m_opened;
    QUrl m_origin;
    QUrl m_delivered;
    int m_listenerStatus = 0;
    QByteArray m_listenerPage;
    int m_steps = 0;
    bool m_done = true;
    bool m_ok = false;
    QString m_error;
};

} // namespace plovar::test
