#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace plovar {

// The "exp" time of a JWT, read from its payload without checking the
// signature; nothing when the token is not a JWT or has no numeric "exp".
std::optional<QDateTime> tokenExpiry(const QString &token);

// Whether the access token can no longer be used at the given time: its "exp"
// has been reached, or the token cannot be read at all.
bool isTokenExpired(const QString &token, const QDateTime &now);

} // namespace plovar
