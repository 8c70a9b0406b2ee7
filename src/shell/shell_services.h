#pragma once

#include "shell/signed_in.h"

#include <QDateTime>
#include <QFuture>
#include <QUrl>

#include <functional>
#include <memory>

namespace models {
enum class KeyFit; // models/common/key_change.h
} // namespace models

namespace solid_oidc {
class Clock;
class UrlLauncher;
} // namespace solid_oidc

namespace plovar {

// What the shell asks of the key store, the pod, the clock and the desktop.
// Each is a function so that tests can put in their own; start-up wires the
// real ones (shellServices() holds the app-wide set).
struct ShellServices {
    // The security key in force: the stored one, else the holder's.
    std::function<QFuture<QString>(const SecureKeyHolder &holder, const QString &webId)>
        getSecureKeyPlain;
    // Whether the key matches the pod's key check value; fails when the check
    // file cannot be read.
    std::function<QFuture<bool>(const QString &plainKey, const solid_oidc::AuthData &authData)>
        verifyEncKey;
    // How the key fits every file a key change rewrites (models::checkKeyFit);
    // fails when one cannot be read.
    std::function<QFuture<models::KeyFit>(const QString &key, const solid_oidc::AuthData &authData,
                                          const QString &webId)>
        checkKeyFit;
    // The stored remember-key flag.
    std::function<QFuture<bool>(const QString &webId)> getEncKeyCheckbox;
    // Appends an activity-log entry without waiting for it.
    std::function<void(const QString &webId, const solid_oidc::AuthData &authData,
                       const QString &category, const QString &subject, const QString &activity)>
        writeLogData;
    // The present time (token expiry).
    std::function<QDateTime()> now;
    // Opens a web site in the browser; false when it cannot.
    std::function<bool(const QUrl &url)> openUrl;
    // The browser of the login and the logout: the desktop's, or one that
    // tests put in.
    std::shared_ptr<solid_oidc::UrlLauncher> launcher;
    // The clock of the login's time-out and the logout's wait; the system
    // clock when null.
    std::shared_ptr<solid_oidc::Clock> clock;
};

// The app-wide services.
ShellServices &shellServices();
// The services the app starts with.
ShellServices defaultShellServices();

} // namespace plovar
