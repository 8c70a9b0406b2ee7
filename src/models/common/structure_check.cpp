/*
 * Walks the expected pod layout with one GET at a time and gathers what is missing.
 * initialStructureTest builds the probe list; probeNext takes one probe, files its answer in the
 * shared run and calls itself until the list is used up. The order of the list matters, because
 * the address of an access-control document comes from the answer to a probe before it.
 */
#include "models/common/structure_check.h"

#include "common/pod_request.h"
#include "models/common/link_header.h"
#include "models/common/pod_layout.h"
#include "models/common/rest_api.h"

#include <QHash>

#include <memory>

namespace models {

namespace {

struct Probe {
    QString url; // for an access-control document: its resource's address until probed
    bool isFolder;
    QString name; // folder path or bare file name
    bool isAcl = false;
    bool keep = false; // its answer is kept when it reads
};

// State of one check, held by shared_ptr in each continuation so that it outlives the call that
// started it.
struct ProbeRun {
    RsaInfoAccessToken credentials;
    QList<Probe> probes;
    qsizetype next = 0;
    StructureCheck result;
    // The Link header of each resource probed, which names its access-control
    // document.
    QHash<QString, QByteArray> links;
};

QFuture<StructureCheck> probeNext(std::shared_ptr<ProbeRun> run) {
    if (run->next == run->probes.size())
        return QtFuture::makeReadyFuture(run->result);
    // A copy, because the url of an access-control probe is replaced below. The index moves on
    // here, so the call made after the answer takes the following probe.
    Probe probe = run->probes.at(run->next++);
    return detail::guarded<StructureCheck>([&] {
        if (probe.isAcl) {
            const QString resource = probe.url;
            // A resource without a recorded Link header gives an empty one, and the document is
            // then sought beside it: "a/" leads to "a/.acl".
            probe.url = aclAddress(run->links.value(resource), resource);
        }
        // Made per probe, and only once the final address is settled, since a proof holds for one
        // address.
        const QString proof = makeProof(run->credentials, probe.url, "GET");
        return probeResource(probe.url, run->credentials.accessToken, proof, false)
            .then([run, probe](const HttpReply &reply) {
                // The key must be the same text that the access-control probe carries as its url,
                // or the lookup above finds nothing.
                if (!probe.isAcl)
                    run->links.insert(probe.url, reply.link);
                const QString answer = probeWord(reply);
                if (probe.isFolder && reply.status == 200 &&
                    probe.name == QLatin1String(layout::folder::updates)) {
                    try {
                        run->result.updateFiles = detail::parseListing(reply.body, probe.url);
                    } catch (...) {
                        // Not a listing: the folder is read again when it is needed.
                    }
                }
                if (probe.keep && reply.status == 200)
                    run->result.keptReads.insert(probe.url, reply);
                if (answer == QLatin1String(word::notExist)) {
                    run->result.allExist = false;
                    MissingResources &missing = run->result.missing;
                    if (probe.isFolder) {
                        // Takes off the slash that initialStructureTest added:
                        // "solid-health/updates/" is listed as "solid-health/updates".
                        missing.folders.append(probe.url.chopped(1));
                        missing.folderNames.append(probe.name);
                    } else {
                        missing.files.append(probe.url);
                        missing.fileNames.append(probe.name);
                    }
                } else if (answer == QLatin1String(word::otherError)) {
                    run->result.unanswered.append(probe.url);
                }
                // The next request starts only after this answer is filed, so no two answers touch
                // the run at once.
                return probeNext(run);
            })
            .unwrap();
    });
}

} // namespace

QFuture<StructureCheck> initialStructureTest(const solid_oidc::AuthData &authData,
                                             const QStringList &keepPaths) {
    return detail::guarded<StructureCheck>([&] {
        auto run = std::make_shared<ProbeRun>();
        const QString webId = webIdFromAccessToken(authData.accessToken);
        run->credentials = getRsaInfoAccessToken(authData);
        for (const QString &folder : layout::folders())
            run->probes.append({layout::podUrl(webId, folder + QLatin1Char('/')), true, folder});
        // An access-control document is probed where the server names it for
        // its resource (probed before it), the folder's own for the folder.
        for (const layout::LayoutFile &file : layout::files()) {
            if (file.isAcl()) {
                // An empty guarded name means the document guards the folder itself. The slash is
                // then needed, as the folder was probed, and its Link header stored, under the
                // address ending in it.
                const QString resource = file.guardedName().isEmpty()
                                             ? file.folder + QLatin1Char('/')
                                             : file.folder + QLatin1Char('/') + file.guardedName();
                // keep stays false here, so an access-control document is not among the kept reads
                // even if keepPaths names it.
                run->probes.append({layout::podUrl(webId, resource), false, file.name, true});
            } else {
                run->probes.append({layout::podUrl(webId, file.path()), false, file.name, false,
                                    keepPaths.contains(file.path())});
            }
        }
        return probeNext(run);
    });
}

} // namespace models
