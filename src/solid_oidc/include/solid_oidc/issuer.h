#pragma once

#include "solid_oidc/metadata.h"

#include <QFuture>
#include <QUrl>

#include <memory>

namespace solid_oidc {

// An OpenID provider, known by its configuration document.
class Issuer {
public:
    explicit Issuer(OpenIdProviderMetadata metadata);

    const OpenIdProviderMetadata &metadata() const { return m_metadata; }

    // Throws OpenIdException "missing_token_endpoint" when the document has none.
    QUrl tokenEndpoint() const;

    // The issuer at the address: fetched from its discovery document once per
    // run and answered from memory afterwards (the memory starts with a few
    // well-known public providers, one of them with its configuration given
    // in the code). Fails when the document's "issuer" is not the address
    // asked for (one trailing "/" aside).
    static QFuture<std::shared_ptr<const Issuer>> discover(const QUrl &issuerUri);

    // The address of the discovery document: the issuer's path without its
    // trailing "/", followed by "/.well-known/openid-configuration".
    static QUrl discoveryUrl(const QUrl &issuerUri);

private:
    OpenIdProviderMetadata m_metadata;
};

// Whether two issuer addresses name the same issuer, one trailing "/" aside.
bool isSameIssuer(const QString &a, const QString &b);

} // namespace solid_oidc
