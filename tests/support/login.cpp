/*
 * Runs one login through authenticate() and waits for its future. A timeout or an exception turns
 * into a logged message, a copy in *error and an empty AuthData.
 */
#include "login.h"

#include "wait.h"

namespace plovar::test {

solid_oidc::AuthData login(SolidServer &server, const Account &account, QString *error,
                           const solid_oidc::LoginOptions &options) {
    TestBrowser browser(account);
    solid_oidc::LoginOptions withBrowser = options;
    // A launcher set by the caller stays; the TestBrowser just fills the gap.
    if (!withBrowser.launcher)
        withBrowser.launcher = &browser;
    QFuture<solid_oidc::AuthData> future =
        solid_oidc::authenticate(server.baseUrl(), solid_oidc::defaultScopes(), withBrowser);
    QString failure;
    if (!waitFor(future, 120000)) {
        failure = QStringLiteral("the login did not finish in time");
    } else {
        // result() rethrows the exception that the future holds, which is how a failed login gets
        // here.
        try {
            return future.result();
        } catch (const std::exception &e) {
            failure = QString::fromUtf8(e.what());
        }
    }
    if (!browser.error().isEmpty())
        failure += QStringLiteral(" (browser: %1)").arg(browser.error());
    qWarning("test login of %s failed: %s", qPrintable(account.webId), qPrintable(failure));
    if (error)
        *error = failure;
    return {};
}

} // namespace plovar::test
