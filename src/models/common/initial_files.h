#pragma once

// The files that the first-run setup creates in the pod, chosen by file name:
// their bodies and content types. The access-control documents among them are
// the pod's access model.

#include "models/common/ordered_map.h"

#include <QString>
#include <QStringList>

namespace models {

// A data file's initial body, encrypted under its per-file key (Base64 texts).
struct EncryptedBody {
    QString iv;
    QString cipher;
};

// What the bodies are made from. The key files' texts come from their own
// builders (genEncKeyBody, genIndKeyFileBody); the data files' entries from
// the per-file keys (createIndKeys).
struct InitialFileValues {
    QString webId;
    QString fullName;
    QString publicKey;                   // the main public key on one line
    QString fileTransferPublicKey;       // the file-transfer public key on one line
    QString encKeysBody;                 // enc-keys.ttl
    QString indKeysBody;                 // ind-keys.ttl
    OrderedMap<EncryptedBody> dataFiles; // by data file name
};

// The envelope title of a data file ("Communicare Data" ...); empty for others.
QString dataFileTitle(const QString &fileName);

// The WebID without its final "me": it ends with "card#", so "me" under it is
// the WebID itself.
QString ownerPrefix(const QString &webId);

// The body of a file of the layout by its name (not its path); fileUrl is the
// file's full URL. An access-control document names its resource by its bare
// name, which resolves against the document's own address when it lies beside
// the resource (as it does on most servers, and when fileUrl is empty);
// elsewhere it names the resource by its full address. A name that is no file
// of the layout gets the empty text.
// Throws std::invalid_argument when a value the body needs is missing, so
// that no file is made without its key material.
QString initialFileBody(const QString &fileName, const QString &fileUrl,
                        const InitialFileValues &values);

// The access list that lets anyone read one resource and its owner (the
// WebID) control, read and write it, as the first run gives the public keys.
// It names the resource by its bare name when the list lies beside it (its
// name resolved against aclUrl is resourceUrl), else by resourceUrl.
QString publicReadAcl(const QString &resourceUrl, const QString &aclUrl, const QString &webId);

// The content type by the text after the last "." of the name: "acl" and
// "ttl" are "text/turtle", "log" is "text/plain"; the empty text otherwise.
QString initialFileContentType(const QString &fileName);

} // namespace models
