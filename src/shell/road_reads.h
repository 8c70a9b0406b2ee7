#pragma once

// What the login road read on its way that the home page it opens would
// otherwise read again at once: the WebID profile (read to find the issuer),
// the updates folder's listing (the structure check's probe of it) and the
// structure check's whole reads of the encrypted files the home page opens
// and of the key files. The road keeps them just before it opens the home
// page; that page's load takes them, once. Used on the event-loop thread only.

#include <models/common/container_list.h>
#include <models/common/http_client.h>

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace plovar {

struct RoadReads {
    QString webId;
    QString profileDocument; // "" when the road did not read it
    std::optional<models::ContainerList> updateFiles;
    QHash<QString, models::HttpReply> files; // by URL: the reads (200) of keptFilePaths()
};

// The files under the pod root whose structure-check probes the road keeps:
// communicare.ttl and profile.ttl, which the home page opens, ind-keys.ttl,
// and enc-keys.ttl, which the road's key check reads with ind-keys.ttl.
const QStringList &keptFilePaths();

void keepRoadReads(RoadReads reads);
// The reads kept for this WebID, handed out once; nothing when there are none.
std::optional<RoadReads> takeRoadReads(const QString &webId);
// Drops what is kept (at logout: nothing of the account stays).
void dropRoadReads();

// A transport that answers the first GET of each of `files` from its read and
// hands every other request to `next`.
models::HttpTransport answeringFrom(QHash<QString, models::HttpReply> files,
                                    models::HttpTransport next = models::sendRequest);

} // namespace plovar
