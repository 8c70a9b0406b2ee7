/*
 * Sorts an address by whether a GET to it may carry the login, then sends that GET.
 * fetchSharedResource asks sharedResourceAccess first and adds the token and proof only on
 * WithLogin. Both parse through parsedAddress, so the url that was judged is the url that is
 * requested.
 */
#include "models/common/shared_resource.h"

#include "common/pod_request.h"
#include "models/common/pod_layout.h"
#include "models/common/rest_api.h"

#include <solid_oidc/http_util.h>

#include <QUrl>

namespace models {

namespace {

const char *const invalidAddress = "Please enter a valid resource url!";

QUrl parsedAddress(const QString &address) {
    return QUrl(address.trimmed());
}

} // namespace

SharedAccess sharedResourceAccess(const QString &address, const QString &webId) {
    const QUrl url = parsedAddress(address);
    // The same rule as for every server the app talks to: https, or plain
    // http to this machine.
    if (!url.isValid() || url.isRelative() || url.host().isEmpty() ||
        !solid_oidc::isSecureOrLoopback(url))
        return SharedAccess::Refused;
    // A WebID that yields no pod root with a host falls through to Anonymous, so the token stays
    // out when the pod's origin is not known.
    const QUrl pod(layout::podRoot(webId));
    if (pod.isValid() && !pod.host().isEmpty() && solid_oidc::sameOrigin(url, pod))
        return SharedAccess::WithLogin;
    return SharedAccess::Anonymous;
}

QFuture<SharedResourceText> fetchSharedResource(const solid_oidc::AuthData &authData,
                                                const QString &webId, const QString &address) {
    return detail::guarded<SharedResourceText>([&] {
        const SharedAccess access = sharedResourceAccess(address, webId);
        if (access == SharedAccess::Refused)
            throw PodError(QLatin1String(invalidAddress));
        const QUrl url = parsedAddress(address);
        HttpHeaders headers{{"Accept", "*/*"}};
        Credentials credentials = Credentials::None;
        if (access == SharedAccess::WithLogin) {
            const RsaInfoAccessToken login = getRsaInfoAccessToken(authData);
            // The proof is bound to address and method, so it is made for this same url and for
            // the GET sent below.
            const QString encoded = url.toString(QUrl::FullyEncoded);
            headers = detail::readHeaders(login.accessToken, makeProof(login, encoded, "GET"));
            credentials = Credentials::Attached;
        }
        return sendCappedRequest("GET", url, headers, {}, credentials, maxSharedResourceMiB)
            .then([](const HttpReply &answer) {
                SharedResourceText result;
                result.status = answer.status;
                // Other statuses are no failure here: the caller must look at status to tell an
                // empty resource (200) from a refusal such as 403, since both give an empty text.
                if (answer.status == 200)
                    result.text = QString::fromUtf8(answer.body);
                return result;
            });
    });
}

} // namespace models
