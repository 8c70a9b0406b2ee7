/*
 * Walks a login or logout on the test server, one asynchronous request after another. openUrl()
 * starts the walk and returns at once; each reply's handler then picks the next step. Redirects
 * pass through follow(), account pages lead to prompt(), whose answer is sent with postJson(), and
 * the walk goes round until an address points at the app's listener, which deliver() requests.
 * Each path ends in finish(), which records the outcome and emits the signal. The walk state
 * (m_origin, m_steps, m_done) belongs to one walk at a time.
 */
#include "test_browser.h"

#include <solid_oidc/authenticator.h>

#include <plovar/settings.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QUrlQuery>

namespace plovar::test {

namespace {
// Counted over page requests and prompt questions together, so a server that keeps redirecting or
// asking the same question ends the walk instead of hanging the test: the 41st step fails.
constexpr int maxSteps = 40;

// Only host and port are compared, so a redirect to the listener counts whatever its path or
// query.
bool isListener(const QUrl &url) {
    return url.host() == QLatin1String("localhost") && url.port() == solid_oidc::redirectPort();
}
} // namespace

TestBrowser::TestBrowser(Account account, Mode mode, QObject *parent)
    : QObject(parent)
    , m_account(std::move(account))
    , m_mode(mode) {
    // Redirects are handled by hand so that follow() sees each address before it is requested;
    // otherwise this manager would run into the listener itself and deliver() would never record
    // the redirect.
    m_network.setCookieJar(new QNetworkCookieJar(&m_network));
    m_network.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    m_plain.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

// The address is noted before the mode is looked at, so refused and ignored ones appear in
// openedUrls() too. Those two modes return before the state is reset: isDone() and error() still
// tell of the walk before.
bool TestBrowser::openUrl(const QUrl &url) {
    m_opened.append(url);
    if (m_mode == Mode::Refuse)
        return false;
    if (m_mode == Mode::Ignore)
        return true;
    m_origin = url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment);
    m_steps = 0;
    m_done = false;
    m_ok = false;
    m_error.clear();
    if (url.path().contains(QLatin1String("/session/end")))
        logout(url);
    else
        get(url);
    return true;
}

QUrl TestBrowser::accountUrl(const char *path) const {
    return m_origin.resolved(QUrl(QString::fromLatin1(path)));
}

void TestBrowser::get(const QUrl &url) {
    if (++m_steps > maxSteps)
        return finish(false, QStringLiteral("too many steps"));
    QNetworkRequest request(url);
    if (url.path().startsWith(QLatin1String("/.account/")))
        request.setRawHeader("Accept", "application/json");
    QNetworkReply *reply = m_network.get(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onPage(reply); });
}

void TestBrowser::onPage(QNetworkReply *reply) {
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A Location may be relative, so it is resolved against the address that answered.
    if (status >= 300 && status < 400)
        return follow(
            reply->url().resolved(reply->header(QNetworkRequest::LocationHeader).toUrl()));
    // An account page means that the server waits for a person. Its body is not read; prompt()
    // asks what is wanted.
    if (status == 200 && reply->url().path().startsWith(QLatin1String("/.account/")))
        return prompt();
    finish(false,
           QStringLiteral("unexpected page %1 (%2)").arg(reply->url().toString()).arg(status));
}

void TestBrowser::follow(const QUrl &location) {
    if (isListener(location))
        return deliver(location);
    get(location);
}

void TestBrowser::prompt() {
    if (++m_steps > maxSteps)
        return finish(false, QStringLiteral("too many steps"));
    QNetworkRequest request(accountUrl(".account/oidc/prompt/"));
    request.setRawHeader("Accept", "application/json");
    QNetworkReply *reply = m_network.get(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
        const QString kind = answer.value("prompt").toString();
        // Checked before the kind of prompt, so this mode cancels at the first question, whatever
        // it is.
        if (m_mode == Mode::Cancel)
            return postJson(accountUrl(".account/oidc/cancel/"), {});
        if (kind == QLatin1String("account")) {
            const QString password = m_mode == Mode::WrongPassword
                                         ? m_account.password + QStringLiteral("-wrong")
                                         : m_account.password;
            return postJson(
                accountUrl(".account/login/password/"),
                {{"email", m_account.email}, {"password", password}, {"remember", true}});
        }
        if (kind == QLatin1String("login"))
            return postJson(accountUrl(".account/oidc/pick-webid/"),
                            {{"webId", m_account.webId}, {"remember", false}});
        if (kind == QLatin1String("consent"))
            return postJson(accountUrl(".account/oidc/consent/"), {{"remember", true}});
        // A reply that is no JSON object gives an empty kind and ends here as well.
        finish(false, QStringLiteral("unknown prompt \"%1\"").arg(kind));
    });
}

void TestBrowser::postJson(const QUrl &url, const QJsonObject &body) {
    QNetworkRequest request(url);
    request.setRawHeader("Accept", "application/json");
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply *reply =
        m_network.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
        // A lost connection has status 0 and also lands here, with "refused" as its text when
        // there is no message.
        if (status != 200)
            return finish(false, answer.value("message").toString(QStringLiteral("refused")));
        const QUrl location(answer.value("location").toString());
        // An accepted answer without an address to go to: the server may have another question, so
        // it is asked again.
        if (!location.isValid() || location.isEmpty())
            return prompt();
        follow(location);
    });
}

void TestBrowser::deliver(const QUrl &redirect) {
    m_delivered = redirect;
    QNetworkReply *reply = m_plain.get(QNetworkRequest(redirect));
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        m_listenerStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        m_listenerPage = reply->readAll();
        // An error status from the listener, such as 400, still counts as delivered and is kept
        // for the test to check; only a request that got no HTTP answer fails the walk.
        if (reply->error() != QNetworkReply::NoError && m_listenerStatus == 0)
            return finish(false, QStringLiteral("listener: %1").arg(reply->errorString()));
        finish(true);
    });
}

void TestBrowser::logout(const QUrl &url) {
    QNetworkReply *reply = m_network.get(QNetworkRequest(url));
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        const QString page = QString::fromUtf8(reply->readAll());
        // The token from the form has to go back with the confirmation. The pattern expects the
        // value attribute right after the name.
        const QRegularExpressionMatch xsrf =
            QRegularExpression(QStringLiteral("name=\"xsrf\"\\s+value=\"([^\"]+)\"")).match(page);
        if (!xsrf.hasMatch())
            return finish(false, QStringLiteral("no logout form"));
        QUrlQuery form;
        form.addQueryItem(QStringLiteral("xsrf"), xsrf.captured(1));
        form.addQueryItem(QStringLiteral("logout"), QStringLiteral("yes"));
        QNetworkRequest confirm(m_origin.resolved(QUrl(".oidc/session/end/confirm")));
        confirm.setHeader(QNetworkRequest::ContentTypeHeader,
                          QStringLiteral("application/x-www-form-urlencoded"));
        QNetworkReply *done = m_network.post(confirm, form.toString(QUrl::FullyEncoded).toUtf8());
        connect(done, &QNetworkReply::finished, this, [this, done] {
            done->deleteLater();
            const int status = done->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            // A redirect counts as success and is not followed, so a logout leaves
            // deliveredRedirect() as it was.
            finish(status >= 200 && status < 400,
                   status >= 200 && status < 400 ? QString() : QStringLiteral("logout refused"));
        });
    });
}

void TestBrowser::finish(bool ok, const QString &error) {
    // The state is set before the signal, so a slot that reads succeeded() or error() sees this
    // walk's outcome.
    m_done = true;
    m_ok = ok;
    m_error = error;
    emit finished(ok, error);
}

} // namespace plovar::test
