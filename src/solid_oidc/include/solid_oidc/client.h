#pragma once

#include "solid_oidc/issuer.h"

#include <QString>

#include <functional>
#include <memory>

namespace solid_oidc {

// A client registered at an issuer.
class Client {
public:
    Client(std::shared_ptr<const Issuer> issuer, QString clientId, QString clientSecret)
        : m_issuer(std::move(issuer))
        , m_clientId(std::move(clientId))
        , m_clientSecret(std::move(clientSecret)) {}

    const Issuer &issuer() const { return *m_issuer; }
    std::shared_ptr<const Issuer> issuerPtr() const { return m_issuer; }
    QString clientId() const { return m_clientId; }
    QString clientSecret() const { return m_clientSecret; }

private:
    std::shared_ptr<const Issuer> m_issuer;
    QString m_clientId;
    QString m_clientSecret;
};

// Makes a DPoP proof for a request (URL, method) at the moment it is sent.
using ProofMaker = std::function<QString(const QString &url, const QString &method)>;

} // namespace solid_oidc
