/*
 * Finds out, with two authenticated GETs, whether the pod keeps to the kind of access control the
 * app writes. The reply for the pod root gives the address of its access-control document, and the
 * Link header of the second reply decides. The reads run in that order, and a failure of either
 * one ends up in the returned future.
 */
#include "models/common/access_control.h"

#include "common/models_logging.h"
#include "common/pod_request.h"
#include "models/common/link_header.h"
#include "models/common/pod_layout.h"
#include "models/common/rest_api.h"

#include <QUrl>

namespace models {

namespace {

// The proof is made for one URL and one method, so the two reads cannot share one.
QFuture<HttpReply> readWithOwnProof(const solid_oidc::AuthData &authData, const QString &url) {
    return detail::guarded<HttpReply>([&] {
        const RsaInfoAccessToken credentials = getRsaInfoAccessToken(authData);
        const QString proof = makeProof(credentials, url, "GET");
        return sendRequest("GET", QUrl(url), detail::readHeaders(credentials.accessToken, proof),
                           {}, Credentials::Attached);
    });
}

} // namespace

QFuture<void> requireWebAccessControl(const solid_oidc::AuthData &authData, const QString &webId) {
    const QString root = layout::podRoot(webId);
    return readWithOwnProof(authData, root)
        .then([authData, root](const HttpReply &reply) {
            const QString acl = aclAddress(reply.link, root);
            return readWithOwnProof(authData, acl).then([acl](const HttpReply &document) {
                if (namesAcpAccessControl(document.link, QUrl(acl))) {
                    qCWarning(lcModels) << "the pod's access control is not WAC:" << acl;
                    throw PodError(QLatin1String(accessControlNotSupported));
                }
            });
        })
        .unwrap();
}

} // namespace models
