#pragma once

// The issuer lookup of getIssuer (solid_oidc.h) that also answers the WebID
// profile document it read, for a caller that needs the profile too and must
// not read it again.

#include <QFuture>
#include <QString>

namespace solid_oidc {

struct IssuerLookup {
    QString issuer;
    QString profileDocument; // "" for a plain address, which reads no profile
};

// As getIssuer.
QFuture<IssuerLookup> lookUpIssuer(const QString &text);

} // namespace solid_oidc
