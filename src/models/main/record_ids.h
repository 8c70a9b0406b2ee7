#pragma once

#include <QString>

// Identifiers of the records the app writes into the patient's own data
// files (blood-glucose readings, the food diary).
namespace models {

// The host of the default Solid server's address with every "." replaced by
// "_" ("localhost:3000" for http://localhost:3000/). The same for every
// patient of the server.
QString webIdComponent();

// The first 5 bytes of the SHA-1 of the text's UTF-8 bytes as 10 lower-case
// hexadecimal digits.
QString sha1Digest(const QString &text);

// The pod's account name: the fourth "/"-separated piece of the WebID
// ("patient1" for http://host/patient1/profile/card#me), "" when it has fewer.
QString podNameOfWebId(const QString &webId);

} // namespace models
