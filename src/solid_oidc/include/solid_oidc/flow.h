#pragma once

#include "solid_oidc/client.h"
#include "solid_oidc/clock.h"
#include "solid_oidc/credential.h"
#include "solid_oidc/token_response.h"

#include <QFuture>
#include <QList>
#include <QMap>
#include <QPair>
#include <QStringList>
#include <QUrl>

#include <memory>

namespace solid_oidc {

enum class FlowType { proofKeyForCodeExchange };
QString toString(FlowType type); // "FlowType.proofKeyForCodeExchange"

// The authorization-code flow with PKCE (S256): the authorization address,
// and the exchange of the redirect's code for tokens.
class Flow {
public:
    static Flow authorizationCodeWithPKCE(std::shared_ptr<const Client> client);

    FlowType type() const { return m_type; }
    QString responseType() const { return m_responseType; }
    const Client &client() const { return *m_client; }
    QStringList scopes() const { return m_scopes; }
    QString state() const { return m_state; }
    QString nonce() const { return m_nonce; }
    QUrl redirectUri() const { return m_redirectUri; }
    QString codeVerifier() const { return m_codeVerifier; }
    QString codeChallenge() const { return m_codeChallenge; }

    void addScopes(const QStringList &scopes) { m_scopes += scopes; }
    void setRedirectUri(const QUrl &uri) { m_redirectUri = uri; }
    // Makes the proof of the code exchange when the code is exchanged.
    void setProofMaker(ProofMaker maker) { m_proofMaker = std::move(maker); }
    void setClock(const Clock *clock) { m_clock = clock; }

    // The authorization endpoint with exactly the flow's parameters as query.
    // Throws LoginError when the issuer names no authorization endpoint.
    QUrl authenticationUri() const;

    // The credential for the redirect's parameters: the code exchanged for
    // tokens, or an error redirect's OpenIdException. Fails with "State does
    // not match" for another login's redirect, and with a LoginError when there
    // is neither a code nor an error.
    QFuture<Credential> callback(const QMap<QString, QString> &parameters) const;

    // n characters drawn uniformly from [0-9a-zA-Z] with the secure generator.
    static QString randomString(int length);
    // Base64url of the SHA-256 of the verifier, without "=".
    static QString codeChallengeOf(const QString &verifier);

private:
    Flow() = default;
    QFuture<TokenResponse> getToken(const QString &code) const;

    FlowType m_type = FlowType::proofKeyForCodeExchange;
    QString m_responseType = QStringLiteral("code");
    std::shared_ptr<const Client> m_client;
    QStringList m_scopes;
    QString m_state;
    QList<QPair<QString, QString>> m_extraParameters;
    ProofMaker m_proofMaker;
    QUrl m_redirectUri = QUrl(QStringLiteral("http://localhost"));
    QString m_codeVerifier;
    QString m_codeChallenge;
    QString m_nonce;
    const Clock *m_clock = nullptr;
};

} // namespace solid_oidc
