#pragma once

#include <QString>

// The identifiers in the subjects of the records the app writes itself (the
// food diary, the blood-glucose readings). Stored records rely on them
// unchanged.
namespace models {

// The host of the default Solid server's address (the third "/"-separated
// piece) with every "." replaced by "_". It does not depend on the signed-in
// WebID, so every patient on that server gets the same value.
QString webIdComponent();

// The first 5 bytes of the SHA-1 of the text's UTF-8 bytes as 10 lower-case
// hexadecimal digits.
QString sha1Digest(const QString &text);

// The pod's account name: the fourth "/"-separated piece of the WebID
// ("patient1" for http://host/patient1/profile/card#me), "" when it has fewer.
QString podNameOfWebId(const QString &webId);

} // namespace models
