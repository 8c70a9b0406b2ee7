#pragma once

// The login library: finds the patient's issuer, logs in through the browser
// (PKCE, DPoP-bound tokens), and logs out.

#include "solid_oidc/auth_data.h"
#include "solid_oidc/authenticator.h"
#include "solid_oidc/clock.h"
#include "solid_oidc/dpop.h"
#include "solid_oidc/errors.h"
#include "solid_oidc/metadata.h"
#include "solid_oidc/url_launcher.h"

#include <QFuture>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <optional>

namespace solid_oidc {

// The scopes the app asks for: "openid", "profile", "offline_access", "webid".
QStringList defaultScopes();

struct LoginOptions {
    UrlLauncher *launcher = nullptr; // the desktop's browser when none
    Clock *clock = nullptr;          // the system clock when none
    LoginCanceller *canceller = nullptr;
    std::chrono::milliseconds timeout = defaultLoginTimeout;
    // The login's new key pair (genRsaKeyPair), when the caller has started
    // making it already; authenticate starts it itself otherwise.
    std::optional<QFuture<RsaInfo>> keyPair;
};

// Logs in at the issuer: discovery, client registration, a new RSA key pair,
// the browser step and the code exchange; the ID token and the WebID are
// checked. The key pair is made while discovery and registration run, and
// waited for after them. Fails with a LoginError (or a subclass) whose text
// can be shown.
QFuture<AuthData> authenticate(const QUrl &issuerUri, const QStringList &scopes,
                               const LoginOptions &options = {});

// The issuer for what the patient typed: a WebID's "solid:oidcIssuer" (its
// profile is fetched), else the last address-like part of a plain address.
// Answers the empty text when none is found. A WebID that is not https (or
// http to this machine) fails before any request.
QFuture<QString> getIssuer(const QString &text);

// The WebID's "solid:oidcIssuer" in its profile document (Turtle, read with
// the profile's address as base); the empty text when there is none.
QString getIssuerUri(const QString &profileText, const QString &webId);

// The body of an unauthenticated GET; any status but 200 fails with
// "Failed to load data! Try again in a while.".
QFuture<QString> fetchProfileData(const QUrl &url);

// Dynamic client registration; answers the 201 reply's body.
QFuture<QString> clientDynamicReg(const QUrl &registrationEndpoint, const QStringList &redirectUris,
                                  const QString &authMethod, const QStringList &scopes);

// The client authentication method to register: the issuer's one method when
// it names a single text; "client_secret_basic" when its list holds it; else
// the list's second entry. Throws LoginError when there is none of these.
QString tokenEndpointAuthMethod(const OpenIdProviderMetadata &metadata);

// A new 2048-bit RSA key pair with its JWKs ("alg": "RS256" in the public one),
// made on a worker thread.
QFuture<RsaInfo> genRsaKeyPair();

// Opens the address in the browser when it is https, or http to a loopback
// host; otherwise, or when the browser cannot be asked to, throws "Could not
// launch " and the address without its query.
void urlLauncher(const QUrl &url, UrlLauncher &launcher);

// Opens the logout address in the browser and answers true 4 seconds later.
// "null" (no end-session endpoint) answers true at once without a browser.
QFuture<bool> logout(const QString &logoutUrl, UrlLauncher *launcher = nullptr,
                     Clock *clock = nullptr);

} // namespace solid_oidc
