#pragma once

// The values of the key files, the encrypted data files and the clinic's
// update files, taken by the local names of their predicates with the graph
// readers (any namespace, relative or full IRIs). Each raises ReaderError for
// a text that is not Turtle; a value the text lacks is the empty text.

#include "models/common/enc_files.h"
#include "models/common/key_files.h"
#include "models/common/update_decryption.h"

#include <QList>
#include <QString>

#include <optional>

namespace models {

// "ivz" and "encryptVal" of an encrypted data file.
EncEnvelope readEnvelope(const QString &dataText);
// The same of the file's bytes as read (UTF-8), without a UTF-16 copy of them.
EncEnvelope readEnvelopeOfUtf8(const QByteArray &data);

// The entries of ind-keys.ttl whose subject name holds "indEncFile-", in the
// order of the file.
QList<IndKeyEntry> readIndKeyEntries(const QString &keysText);
// The entry "indEncFile-" + fileName; nothing when the file has none.
std::optional<IndKeyEntry> readIndKeyEntry(const QString &keysText, const QString &fileName);

// "encKey", "ivz", "prvKey", "fileTransIvz" and "fileTransPrvKey" of enc-keys.ttl.
EncKeysValues readEncKeysValues(const QString &encKeysText);

// "encryptSessionKey", "ivz" and "encryptVal" of a clinic update file.
UpdateFileValues readUpdateFileValues(const QString &updateText);

} // namespace models
