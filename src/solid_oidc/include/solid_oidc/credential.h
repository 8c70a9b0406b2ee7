#pragma once

#include "solid_oidc/client.h"
#include "solid_oidc/clock.h"
#include "solid_oidc/token_response.h"

#include <QByteArray>
#include <QFuture>
#include <QUrl>

#include <memory>
#include <optional>

namespace solid_oidc {

// The outcome of a login: the client and the token response, renewed with the
// refresh token once the access token has expired. Copies share one state.
class Credential {
public:
    Credential(std::shared_ptr<const Client> client, TokenResponse response,
               std::optional<QString> nonce = std::nullopt);

    const Client &client() const { return *d->client; }
    std::optional<QString> nonce() const { return d->nonce; }
    TokenResponse currentResponse() const { return d->response; }

    // Proofs for refresh requests and the clock that decides expiry.
    void setProofMaker(ProofMaker maker) { d->proofMaker = std::move(maker); }
    void setClock(const Clock *clock) { d->clock = clock; }

    // The held response while its access token is valid (or when there is
    // nothing to renew it with); otherwise a renewed one from the token endpoint.
    QFuture<TokenResponse> getTokenResponse() const;

    // The end-session endpoint with "id_token_hint"; none when the issuer has
    // none. Throws LoginError when there is an endpoint but no ID token.
    std::optional<QUrl> generateLogoutUrl() const;

    // {"issuer","client_id","client_secret","token","nonce"}, in that order.
    // Holds secrets: never log it.
    QByteArray toJson() const;

private:
    struct State {
        std::shared_ptr<const Client> client;
        TokenResponse response;
        std::optional<QString> nonce;
        ProofMaker proofMaker;
        const Clock *clock = nullptr;
    };
    std::shared_ptr<State> d;
};

} // namespace solid_oidc
