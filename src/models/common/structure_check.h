#pragma once

#include "models/common/container_list.h"
#include "models/common/http_client.h"

#include <solid_oidc/auth_data.h>

#include <QFuture>
#include <QHash>
#include <QStringList>

#include <optional>

namespace models {

// What the structure check found missing, each list in probe order.
struct MissingResources {
    QStringList folders;     // folder URLs, without their trailing "/"
    QStringList files;       // file URLs (an access-control document's as the server names it)
    QStringList folderNames; // folder paths, e.g. "solid-health/updates"
    QStringList fileNames;   // bare file names, e.g. "public-key.ttl" or ".acl"
};

struct StructureCheck {
    bool allExist = true; // no probe answered "not-exist"
    MissingResources missing;
    // URLs of the probes answered with neither a success nor 404 (401, 403,
    // 5xx): counted as present, so a caller that must know can refuse them.
    QStringList unanswered;
    // The update files, from the listing the probe of the updates folder
    // answered (nothing when it answered none that reads as a listing), so
    // that the login need not read the folder again.
    std::optional<ContainerList> updateFiles;
    // The probes' answers of the files asked to be kept that were read (200),
    // by URL: a probe reads the whole file, so a caller need not read it again.
    QHash<QString, HttpReply> keptReads;
};

// Probes every folder and file of the layout, one request after the other
// (9 folders, then 21 files), under the WebID of the access token's "webid"
// claim. Only a 404 counts as missing; refused probes count as present and
// are listed in `unanswered`. An access-control document is probed at the
// address that the answer for its resource names (Link rel="acl"), at the
// resource's address followed by ".acl" when it names none; one named on
// another origin is not probed, and fails the check (aclAddress).
// Fails before any request when the token names no WebID, and with the
// request's error when a probe gets no HTTP answer. The answers of the files
// at keepPaths (paths under the pod root, as layout gives them) are kept.
QFuture<StructureCheck> initialStructureTest(const solid_oidc::AuthData &authData,
                                             const QStringList &keepPaths = {});

} // namespace models
