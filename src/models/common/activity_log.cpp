#include "models/common/activity_log.h"

#include "common/models_logging.h"
#include "common/pod_request.h"
#include "models/common/pod_layout.h"
#include "models/common/rest_api.h"
#include "models/main/namespaces.h"
#include "rdf/turtle_access.h"

namespace models {

ActivityLogLine buildActivityLogLine(const QString &category, const QString &subject,
                                     const QString &activity, const solid_oidc::Clock &clock) {
    const QString stamp = clock.now().toLocalTime().toString(QStringLiteral("yyyyMMdd'T'HHmmss"));
    return {QStringList{stamp, category, subject, activity}.join(QLatin1Char(';')), stamp};
}

QString activityLogInsert(const QString &line, const QString &timeStamp) {
    return QStringLiteral("INSERT DATA {<%1%2> <%3log> %4};")
        .arg(ns::activityLogIdPredicates(), timeStamp, ns::dataPredicates(),
             detail::quoted(QLatin1Char('<') + line + QLatin1Char('>')));
}

QFuture<QString> addActivityLogLine(const QString &webId, const solid_oidc::AuthData &authData,
                                    const QString &line, const QString &timeStamp) {
    return detail::guarded<QString>([&] {
        const QString url = layout::podUrl(webId, layout::activityLogPath());
        const RsaInfoAccessToken credentials = getRsaInfoAccessToken(authData);
        const QString proof = makeProof(credentials, url, "PATCH");
        const QByteArray body = activityLogInsert(line, timeStamp).toUtf8();
        return sendRequest("PATCH", QUrl(url),
                           detail::writeHeaders(credentials.accessToken, proof,
                                                "application/sparql-update", body),
                           body, Credentials::Attached)
            .then([](const HttpReply &reply) {
                // 201: the log file was missing and the server made it.
                if (reply.status != 200 && reply.status != 201 && reply.status != 205) {
                    qCDebug(lcModels)
                        << "activity log write refused:" << reply.status << reply.body.left(200);
                    throw PodError(QLatin1String(message::logWriteFailed));
                }
                return QString::fromLatin1(word::ok);
            });
    });
}

QFuture<void> writeLogData(const QString &webId, const solid_oidc::AuthData &authData,
                           const QString &category, const QString &subject,
                           const QString &activity) {
    const ActivityLogLine entry = buildActivityLogLine(category, subject, activity);
    addActivityLogLine(webId, authData, entry.line, entry.timeStamp)
        .onFailed([](const std::exception &error) {
            qCInfo(lcModels).noquote() << "activity log entry lost:" << logText(error.what());
            return QString();
        })
        .onFailed([] {
            qCInfo(lcModels) << "activity log entry lost";
            return QString();
        });
    return QtFuture::makeReadyFuture();
}

} // namespace models
