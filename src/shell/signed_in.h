#pragma once

#include <models/main/secure_key.h>
#include <solid_oidc/auth_data.h>

#include <QString>

#include <memory>
#include <optional>

namespace plovar {

// The in-memory holder of the security key typed in this run, shared by the
// screens of one login; the shell carries it and hands it to the key functions.
using SecureKey = models::SecureKey;
using SecureKeyHolder = std::shared_ptr<SecureKey>;
using AuthDataPtr = std::shared_ptr<const solid_oidc::AuthData>;

// What a new main screen is given: the page name and the signed-in state.
// Values a caller does not give stay absent.
struct MainScreenArgs {
    AuthDataPtr authData;
    QString webId;
    QString page;
    std::optional<QString> plainKey;
    std::optional<bool> keyValid;
    SecureKeyHolder secureKeyObject;
    std::optional<bool> rememberKey;
    // The page "setting" follows a key that did not open the pod.
    bool keyAttemptFailed = false;

    // The same login, WebID and key holder on another page, with no optional values.
    MainScreenArgs on(const QString &otherPage) const {
        return {authData, webId, otherPage, {}, {}, secureKeyObject, {}};
    }
};

} // namespace plovar
