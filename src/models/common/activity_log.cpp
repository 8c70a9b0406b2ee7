/*
 * Appends entries to the activity log in the pod by SPARQL Update. writeLogData builds a line with
 * its stamp, addActivityLogLine sends both as a PATCH through settleWrite, and holdsEntry looks
 * for the entry in a log read back. The stamp is the first field of the line and also ends the
 * subject's address, so the insert and the check must be given the same pair.
 */
#include "models/common/activity_log.h"

#include "common/models_logging.h"
#include "common/pod_request.h"
#include "models/common/pod_layout.h"
#include "models/common/rest_api.h"
#include "models/common/settled_write.h"
#include "models/main/namespaces.h"
#include "rdf/turtle_access.h"

#include <rdf_graph/error.h>
#include <rdf_graph/graph.h>

namespace models {

ActivityLogLine buildActivityLogLine(const QString &category, const QString &subject,
                                     const QString &activity, const solid_oidc::Clock &clock) {
    // At 10:15:00 on 2 March 2024 the stamp is 20240302T101500, and category a, subject b and
    // activity c give the line "20240302T101500;a;b;c".
    const QString stamp = clock.now().toLocalTime().toString(QStringLiteral("yyyyMMdd'T'HHmmss"));
    return {QStringList{stamp, category, subject, activity}.join(QLatin1Char(';')), stamp};
}

QString activityLogInsert(const QString &line, const QString &timeStamp) {
    // One arg call with all four texts replaces the markers in a single pass, so a "%1" inside the
    // patient's line stays as it is. Chained calls would take it for a marker.
    return QStringLiteral("INSERT DATA {<%1%2> <%3log> %4};")
        .arg(ns::activityLogIdPredicates(), timeStamp, ns::dataPredicates(),
             detail::quoted(QLatin1Char('<') + line + QLatin1Char('>')));
}

namespace {

// Whether the log as read back holds the entry.
bool holdsEntry(const HttpReply &readBack, const QString &url, const QString &line,
                const QString &timeStamp) {
    if (readBack.status != 200)
        return false;
    rdf::Graph graph;
    try {
        graph.parseTurtle(readBack.body.toStdString(), url.toStdString());
    } catch (const rdf::Error &error) {
        qCWarning(lcModels) << "the activity log read back is not Turtle:" << error.what();
        // A log that cannot be parsed counts as not holding the entry, the same as one that was
        // not read with status 200.
        return false;
    }
    // The insert puts the angle brackets inside the literal, so the text to compare needs them
    // too.
    const std::string entry = (QLatin1Char('<') + line + QLatin1Char('>')).toStdString();
    const rdf::URIRef subject((ns::activityLogIdPredicates() + timeStamp).toStdString());
    const rdf::URIRef predicate((ns::dataPredicates() + QStringLiteral("log")).toStdString());
    // Entries made within the same second share a subject, so the one sought may be any of several
    // objects.
    for (const rdf::Term &object : graph.resolvedObjects(subject, predicate)) {
        if (object.isLiteral() && object.toLiteral().value() == entry)
            return true;
    }
    return false;
}

} // namespace

QFuture<QString> addActivityLogLine(const QString &webId, const solid_oidc::AuthData &authData,
                                    const QString &line, const QString &timeStamp,
                                    const HttpTransport &transport) {
    return detail::guarded<QString>([&] {
        const QString url = layout::podUrl(webId, layout::activityLogPath());
        const RsaInfoAccessToken credentials = getRsaInfoAccessToken(authData);
        const QByteArray body = activityLogInsert(line, timeStamp).toUtf8();
        const PodWrite write{"PATCH", url,
                             [credentials, url, body, transport] {
                                 // Made inside the callable, so that every send carries a proof of
                                 // its own; the body is built once outside and stays the same.
                                 const QString proof = makeProof(credentials, url, "PATCH");
                                 return transport("PATCH", QUrl(url),
                                                  detail::writeHeaders(credentials.accessToken,
                                                                       proof,
                                                                       "application/sparql-update",
                                                                       body),
                                                  body, Credentials::Attached);
                             },
                             [url, line, timeStamp](const HttpReply &readBack) {
                                 return holdsEntry(readBack, url, line, timeStamp);
                             }};
        return settleWrite(authData, write, transport).then([](const WriteOutcome &outcome) {
            if (!outcome.done) {
                qCDebug(lcModels) << "activity log write refused:" << outcome.status;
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
    // The returned future is dropped on purpose, and the write goes on without it. The first
    // handler takes what derives from std::exception, the second whatever else was thrown. Both
    // return a QString because a handler must give the type of the future it stands in for.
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
