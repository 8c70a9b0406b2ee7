/*
 * Fetches the patient's private survey file with the login and then the public one anonymously,
 * and pairs the texts. The reads form one chain of futures: the public request is only sent from
 * the continuation of the private read, so an error in the first ends the whole read. An anonymous
 * refusal leads to a third request, made as the owner.
 */
#include "models/survey/survey_read.h"

#include "common/models_logging.h"
#include "common/pod_request.h"
#include "models/common/rest_api.h"

#include <QUrl>

namespace models {

namespace {

using Found = std::optional<QString>;

Found foundText(const VersionedText &read, const QString &url) {
    if (read.status == 404)
        return std::nullopt;
    return detail::readText(read, url);
}

QFuture<Found> readPublic(const solid_oidc::AuthData &authData, const QString &url) {
    return sendRequest("GET", QUrl(url), {{"Content-Type", "text/turtle"}}, {}, Credentials::None)
        .then([authData, url](const HttpReply &reply) {
            // Every status but 200 goes on to the owner's read below, a 404 included.
            if (reply.status == 200)
                return QtFuture::makeReadyFuture(Found(QString::fromUtf8(reply.body)));
            // Anyone is refused a file that is not there: its owner learns whether it is.
            const int refused = reply.status;
            qCInfo(lcModels) << "the public survey file answered" << refused
                             << "anonymously; asking whether it is there";
            return fetchVersioned(authData, url).then([refused](const VersionedText &read) {
                // The error carries the anonymous status, not the owner's: 401 without credentials
                // and then 200 for the owner is reported as status 401.
                if (read.status == 404)
                    return Found();
                throw PodError(
                    QStringLiteral("The public survey file is not open to everyone (status %1).")
                        .arg(refused));
            });
        })
        .unwrap();
}

} // namespace

QFuture<SurveyFiles> readSurveyFiles(const solid_oidc::AuthData &authData,
                                     const QString &privateUrl, const QString &publicUrl) {
    return detail::guarded<SurveyFiles>([&] {
        return fetchVersioned(authData, privateUrl)
            .then([authData, privateUrl, publicUrl](const VersionedText &read) {
                const Found privateText = foundText(read, privateUrl);
                return readPublic(authData, publicUrl).then([privateText](const Found &publicText) {
                    return SurveyFiles{privateText, publicText};
                });
            })
            .unwrap();
    });
}

} // namespace models
