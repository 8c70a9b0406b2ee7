// Every write of the app, against the real Solid server behind the fault
// proxy: what the write function answers when its request is broken or
// answered oddly, and what the pod holds afterwards, read back by the test.
// A write reported done is in the pod exactly once; a write reported refused
// left the pod as it was (or, for a cut upload the server kept, is repaired
// by the next try; a missing file made in steps is made by the next try
// whichever step was refused). A write held past the app's time limit and
// sent on afterwards is judged once that late copy reached the server: it
// meets 412, or it is the one that made the file.
#include "clinic_update.h"
#include "fault_proxy.h"
#include "log_watch.h"
#include "pod_fixture.h"

#include "home/patient_avatar.h"

#include <models/common/activity_log.h>
#include <models/common/diary_requests.h>
#include <models/common/enc_requests.h>
#include <models/common/enc_values.h>
#include <models/common/key_store.h>
#include <models/common/medical_saves.h>
#include <models/common/profile_requests.h>
#include <models/common/settled_write.h>
#include <models/common/update_apply.h>
#include <models/common/version_notice.h>
#include <models/main/secure_key.h>
#include <models/rdf/blood_glucose_record.h>
#include <models/survey/survey_data.h>
#include <models/survey/survey_update.h>

#include <solid_oidc/http_util.h>

#include <QBuffer>
#include <QImage>
#include <QPromise>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace models;
using namespace plovar::test;

namespace {

const QString securityKey = QStringLiteral("Salt-Bush-Plain-42");
const QString madeFolder = QStringLiteral("solid-health/made");

// The writes of the app, each through the function the app calls.
enum class Kind {
    Glucose,      // saveBloodGlucoseReadings
    Observation,  // appendObservation
    Profile,      // updatePrivateProfile
    Diary,        // writeDiaryRecord
    Survey,       // updateSurveyAnswers
    SurveyMade,   // updateSurveyAnswers making the missing public file
    SurveyAcl,    // the same, the fault on the file's access list put before it
    Avatar,       // uploadPatientAvatar
    ClinicUpdate, // applyClinicUpdate
    DeleteFile,   // deleteItem (an update file)
    ActivityLog,  // addActivityLogLine
    PutFile,      // createItem of an access-control document
    MakeFolder,   // createItem of a folder (the diary folder)
    MakeFile,     // createItem of a file
};

// How a copy of the write that comes late is kept from landing.
enum class Guard {
    Version, // sent on the version read (If-Match): the fence makes it stale
    Create,  // a create (If-None-Match: *): the first copy to land makes it
    None,    // nothing keeps it out (an append to the log, a DELETE)
};

struct KindInfo {
    Kind kind;
    const char *name;
    bool keepsCut; // an upload of a file: the server keeps what reached it of a cut one
    Guard guard;
    // A write of a missing file in steps: after any refusal the next try must
    // make it whole.
    bool madeInSteps = false;
    // The first of those steps: when its outcome is unknown, the file is not
    // made at all.
    bool firstStep = false;
};

const KindInfo kinds[] = {
    {Kind::Glucose, "glucose", false, Guard::Version},
    {Kind::Observation, "observation", false, Guard::Version},
    {Kind::Profile, "profile", false, Guard::Version},
    {Kind::Diary, "diary", false, Guard::Version},
    {Kind::Survey, "survey", false, Guard::Version},
    {Kind::SurveyMade, "survey made", true, Guard::Create, true},
    {Kind::SurveyAcl, "survey access list", false, Guard::Create, true, true},
    {Kind::Avatar, "avatar", true, Guard::Version},
    {Kind::ClinicUpdate, "clinic update", false, Guard::Version},
    {Kind::DeleteFile, "delete", false, Guard::None},
    {Kind::ActivityLog, "activity log", false, Guard::None},
    {Kind::PutFile, "put file", true, Guard::Create},
    {Kind::MakeFolder, "make folder", false, Guard::Create},
    {Kind::MakeFile, "make file", true, Guard::Create},
};

const KindInfo &infoOf(Kind kind) {
    for (const KindInfo &info : kinds) {
        if (info.kind == kind)
            return info;
    }
    qFatal("no such write");
}

// What the pod holds of a write, as the test reads it back.
enum class Held { Once, Unchanged, Other };

// How a write function ended.
enum class Ended { Done, Refused, Conflict, NotStored, Unsettled, CutShort };

const char *nameOf(Held held) {
    switch (held) {
    case Held::Once:
        return "held once";
    case Held::Unchanged:
        return "unchanged";
    case Held::Other:
        return "neither";
    }
    return "";
}

const char *nameOf(Ended ended) {
    switch (ended) {
    case Ended::Done:
        return "done";
    case Ended::Refused:
        return "refused";
    case Ended::Conflict:
        return "conflict";
    case Ended::NotStored:
        return "not stored";
    case Ended::Unsettled:
        return "unsettled";
    case Ended::CutShort:
        return "cut short";
    }
    return "";
}

template<typename T>
QFuture<void> asVoid(QFuture<T> future) {
    if constexpr (std::is_void_v<T>)
        return future;
    else
        return future.then([](const T &) {});
}

// Waits for the write: how it ended, and its message when it failed.
Ended endOf(QFuture<void> write, QString *message) {
    if (!waitFor(write, 60000))
        qFatal("a write did not finish in time");
    try {
        write.waitForFinished();
        return Ended::Done;
    } catch (const WriteConflict &error) {
        *message = error.message();
        return Ended::Conflict;
    } catch (const UnsettledWrite &error) {
        *message = error.message();
        return Ended::Unsettled;
    } catch (const WriteNotStored &error) {
        *message = error.message();
        return Ended::NotStored;
    } catch (const WriteCutShort &error) {
        *message = error.message();
        return Ended::CutShort;
    } catch (const std::exception &error) {
        *message = QString::fromUtf8(error.what());
        return Ended::Refused;
    }
}

int occurrences(const QString &text, const QString &part) {
    return int(text.count(part));
}

// A small picture of its own for each round.
QByteArray pictureOf(int round) {
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(qRgb(round % 256, (round * 7) % 256, 90));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

bool isSuccess(int status) {
    return status >= 200 && status < 300;
}

// Forwards every read and every write to another path than `written`;
// answers each write to it with the status: a success is the server's own
// taking of the write answered with that status, any other is answered
// without the server. Every request is noted as "METHOD name".
HttpTransport answering(int status, const QRegularExpression &written, QStringList *seen) {
    return [status, written, seen](const QByteArray &method, const QUrl &url,
                                   const HttpHeaders &headers, const QByteArray &body,
                                   Credentials credentials) {
        seen->append(QString::fromLatin1(method) + QLatin1Char(' ') + url.path());
        if (method == "GET" || method == "HEAD" || !written.match(url.path()).hasMatch())
            return sendRequest(method, url, headers, body, credentials);
        if (isSuccess(status))
            return sendRequest(method, url, headers, body, credentials)
                .then([status](HttpReply reply) {
                    reply.status = status;
                    return reply;
                });
        return QtFuture::makeReadyFuture(HttpReply{status, {}, {}});
    };
}

// Hands every request to the server, but loses the answer of the first write
// to a path that matches `written` (the server took it); every read after
// that write is answered with readStatus without the server (0: no answer at
// all).
HttpTransport readBackFailing(int readStatus, const QRegularExpression &written) {
    auto wrote = std::make_shared<bool>(false);
    return [readStatus, written, wrote](const QByteArray &method, const QUrl &url,
                                        const HttpHeaders &headers, const QByteArray &body,
                                        Credentials credentials) -> QFuture<HttpReply> {
        if (method == "GET" && *wrote) {
            if (readStatus == 0)
                return QtFuture::makeExceptionalFuture<HttpReply>(
                    std::make_exception_ptr(TransportError(QStringLiteral("connection closed"))));
            return QtFuture::makeReadyFuture(HttpReply{readStatus, {}, {}});
        }
        if (method == "GET" || method == "HEAD" || *wrote || !written.match(url.path()).hasMatch())
            return sendRequest(method, url, headers, body, credentials);
        *wrote = true;
        return sendRequest(method, url, headers, body, credentials)
            .then([](const HttpReply &) -> HttpReply {
                throw TransportError(QStringLiteral("connection closed before the answer"));
            });
    };
}

// Hands every request to the server and drops the ETag of every answer.
HttpTransport withoutEtags(QList<HttpHeaders> *writes) {
    return [writes](const QByteArray &method, const QUrl &url, const HttpHeaders &headers,
                    const QByteArray &body, Credentials credentials) {
        if (method != "GET")
            writes->append(headers);
        return sendRequest(method, url, headers, body, credentials).then([](HttpReply reply) {
            reply.etag.clear();
            return reply;
        });
    };
}

// Ready once the proxy has seen `count` late answers.
QFuture<void> whenLateAnswered(FaultProxy &proxy, qsizetype count) {
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, promise, &proxy, count] {
        if (proxy.lateAnswers().size() < count)
            return;
        timer->stop();
        timer->deleteLater();
        promise->finish();
    });
    timer->start(20);
    return promise->future();
}

bool hasHeader(const HttpHeaders &headers, const QByteArray &name) {
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Hands every request to the server and notes the headers of each write to a
// path that matches `written`.
HttpTransport notingWrites(const QRegularExpression &written, QList<HttpHeaders> *writes) {
    return [written, writes](const QByteArray &method, const QUrl &url, const HttpHeaders &headers,
                             const QByteArray &body, Credentials credentials) {
        if (method != "GET" && method != "HEAD" && written.match(url.path()).hasMatch())
            writes->append(headers);
        return sendRequest(method, url, headers, body, credentials);
    };
}

// An answer head with its ETag's value made anew from the one the server sent.
std::function<QByteArray(const QByteArray &)>
withEtag(const std::function<QByteArray(const QByteArray &)> &value) {
    return [value](const QByteArray &head) {
        QList<QByteArray> lines = head.split('\n');
        for (QByteArray &line : lines) {
            if (line.toLower().startsWith("etag:"))
                line = "ETag: " + value(line.mid(5).trimmed()) + '\r';
        }
        return lines.join('\n');
    };
}

} // namespace

class TestSettledWrites : public QObject {
    Q_OBJECT

    PodOwner owner;
    SeededPod pod;
    MemoryKeyStore store;
    int round = 0;

    // What the current round writes and what the pod held before it.
    Kind m_kind = Kind::Glucose;
    QString m_before;
    QByteArray m_beforeBytes;
    int m_beforeCount = 0;
    QString m_marker;
    QByteArray m_picture;
    QString m_path;       // the resource written, a pod path
    QString m_updatePath; // the clinic update file applied
    GlucoseSaveTime m_time;
    ActivityLogLine m_logLine;

    FaultProxy &faults() { return *SolidServer::sharedWithFaults().faults(); }

    HttpReply get(const QString &path) {
        return valueOf(fetchFresh(owner.auth, owner.url(path)));
    }
    QString text(const QString &path) {
        const HttpReply reply = get(path);
        return reply.status == 200 ? QString::fromUtf8(reply.body) : QString();
    }
    // The record of a data file ("<does not open>" when it does not).
    QString record(const char *fileName) {
        const QString name = QLatin1String(fileName);
        try {
            const QString plain = decryptIndKeyFile(text(SeededPod::pathOf(name)),
                                                    text(layout::indKeysPath()), name, securityKey);
            return plain.isEmpty() ? QStringLiteral("<does not open>") : plain;
        } catch (const std::exception &) {
            return QStringLiteral("<does not open>");
        }
    }
    const pod_crypto::SecureBytes &recordKey() const {
        for (const IndKeyMaterial &m : pod.material) {
            if (m.fileName == QLatin1String("communicare.ttl"))
                return m.fileKey;
        }
        qFatal("no key for the clinic record");
    }
    QString clinicRecord() {
        const pod_crypto::Result<QString> plain =
            decryptEncValue(readEnvelope(text(SeededPod::pathOf("communicare.ttl"))), recordKey());
        return plain ? plain.value() : QStringLiteral("<does not open>");
    }
    int madeCount(bool folders) {
        const ContainerList list =
            valueOf(getContainerList(owner.auth, owner.url(madeFolder + QLatin1Char('/'))));
        return int(folders ? list.folders.size() : list.files.size());
    }
    QString surveyAnswer() {
        return SurveyData(text(layout::surveyPublicPath))
            .getSurveyInfo()
            .value(QStringLiteral("contactMethod"));
    }
    // The change of a survey round: the public answer becomes the marker.
    SurveyChange surveyChange() {
        SurveyChange change;
        change.attribute = QStringLiteral("contactMethod");
        change.isPublic = true;
        change.oldValue = surveyAnswer();
        change.newValue = change.storedValue = m_marker;
        return change;
    }
    QString putSurveyFile() {
        return owner.put(
            QLatin1String(layout::surveyPublicPath),
            QStringLiteral("<#me> <%1contactMethod> \"Phone\".").arg(ns::surveyPredicates()));
    }
    static QString numbered(const char *prefix, int n) {
        return QStringLiteral("%1-%2-").arg(QLatin1String(prefix)).arg(n, 4, 10, QLatin1Char('0'));
    }

    // Makes what the write of this round needs and notes what the pod holds.
    void arrange(Kind kind) {
        ++round;
        m_kind = kind;
        switch (kind) {
        case Kind::Glucose:
            m_path = SeededPod::pathOf("blood-glucose.ttl");
            m_before = record("blood-glucose.ttl");
            m_beforeCount = occurrences(m_before, QStringLiteral("BloodGlucoseObservation"));
            m_time = GlucoseSaveTime::at(
                QDateTime(QDate(2025, 3, 1), QTime(7, 0)).addSecs(round * 60));
            m_marker = bloodGlucoseLabel(owner.webId(), QStringLiteral("pre-lunch"),
                                         m_time.timeStamp);
            break;
        case Kind::Observation:
            m_path = SeededPod::pathOf("observations.ttl");
            m_before = record("observations.ttl");
            m_marker = QString::number(700000 + round);
            break;
        case Kind::Profile:
            m_path = SeededPod::pathOf("profile.ttl");
            m_before = record("profile.ttl");
            m_marker = numbered("Shore Road", round);
            break;
        case Kind::Diary:
            m_path = SeededPod::pathOf("diary.ttl");
            m_before = record("diary.ttl");
            m_marker = QStringLiteral("<#d> <http://purl.org/dc/terms/title> \"%1\".")
                           .arg(numbered("Diary", round));
            break;
        case Kind::Survey:
            m_path = QLatin1String(layout::surveyPublicPath);
            // The rounds that make the file may have left none, or a cut one.
            if (surveyAnswer().isEmpty() && putSurveyFile() != "ok")
                qFatal("the survey file was not written");
            m_before = text(m_path);
            m_marker = numbered("Method", round);
            break;
        case Kind::SurveyMade:
        case Kind::SurveyAcl:
            // The public file is missing, and so is its access list: the
            // server removes it with its file (and not one left without it).
            m_path = QLatin1String(layout::surveyPublicPath);
            if (putSurveyFile() != "ok" || !owner.remove(m_path).isEmpty() ||
                get(m_path + layout::file::aclSuffix).status != 404)
                qFatal("the survey file is still there");
            if (kind == Kind::SurveyAcl)
                m_path += QLatin1String(layout::file::aclSuffix);
            m_marker = numbered("Made", round);
            break;
        case Kind::Avatar:
            m_path = QLatin1String(layout::avatarPath);
            // A picture to replace, whichever round comes first.
            if (get(m_path).status == 404 &&
                !failureOf(plovar::uploadPatientAvatar(
                               owner.webId(),
                               std::make_shared<const solid_oidc::AuthData>(owner.auth),
                               pictureOf(0), std::nullopt))
                     .isEmpty())
                qFatal("the first picture was not written");
            m_beforeBytes = get(m_path).body;
            m_picture = pictureOf(round);
            break;
        case Kind::ClinicUpdate: {
            m_path = SeededPod::pathOf("communicare.ttl");
            m_marker = QStringLiteral("@prefix med: <https://clinic.example/medical#>.\n"
                                      "<https://clinic.example/data#AppointmentEntry-9> "
                                      "med:location \"%1\".\n")
                           .arg(numbered("Clinic", round));
            const QString update = layout::updatesFolderPath() +
                                   QStringLiteral("upd_20250101T%1.ttl")
                                       .arg(100000 + round, 6, 10, QLatin1Char('0'));
            if (owner.put(update, clinicUpdateFileText(pod.transferKey->publicKey(),
                                                       QByteArray("0123456789abcdef"),
                                                       m_marker.toUtf8())) != "ok")
                qFatal("the update file was not written");
            m_updatePath = update;
            m_before = text(m_path);
            break;
        }
        case Kind::DeleteFile:
            m_path = layout::updatesFolderPath() + QStringLiteral("gone_20250101T%1.ttl")
                                                       .arg(100000 + round, 6, 10, QLatin1Char('0'));
            m_before = QStringLiteral("<#me> <#v> \"%1\".").arg(round);
            if (owner.put(m_path, m_before) != "ok")
                qFatal("the file to delete was not written");
            break;
        case Kind::ActivityLog:
            m_path = layout::activityLogPath();
            m_before = text(m_path);
            m_marker = numbered("Round", round);
            m_logLine = buildActivityLogLine(QStringLiteral("Test"), m_marker,
                                             QStringLiteral("edit-data"));
            break;
        case Kind::PutFile:
            m_path = madeFolder + QStringLiteral("/put-%1.ttl").arg(round);
            m_marker = QStringLiteral("<#me> <#v> \"%1\".").arg(numbered("Put", round));
            break;
        case Kind::MakeFolder:
            m_path = madeFolder + QStringLiteral("/folder-%1/").arg(round);
            m_beforeCount = madeCount(true);
            break;
        case Kind::MakeFile:
            m_path = madeFolder + QStringLiteral("/posted-%1.ttl").arg(round);
            m_marker = QStringLiteral("<#me> <#v> \"%1\".").arg(numbered("Posted", round));
            m_beforeCount = madeCount(false);
            break;
        }
    }

    // The write of this round, through the transport.
    QFuture<void> write(const HttpTransport &transport) {
        const SecureKey holder{securityKey};
        switch (m_kind) {
        case Kind::Glucose:
            return asVoid(saveBloodGlucoseReadings(store, owner.auth, owner.webId(), holder,
                                                   {{QStringLiteral("pre-lunch"),
                                                     QStringLiteral("6.%1").arg(round)}},
                                                   m_time, transport));
        case Kind::Observation:
            return asVoid(appendObservation(store, owner.webId(), owner.auth,
                                            {{QStringLiteral("name"), QStringLiteral("Ann")}},
                                            {{"Height", "170"},
                                             {"Weight", m_marker},
                                             {"WaistCircumference", "90"},
                                             {"SmokingStatus", "No"},
                                             {"TimeStamp", "20250301T070000"}},
                                            {}, holder, transport));
        case Kind::Profile: {
            OrderedMap<QString> profile{{QStringLiteral("name"), QStringLiteral("Ann Example")}};
            return asVoid(updatePrivateProfile(store, profile, QStringLiteral("address"), m_marker,
                                               owner.auth, owner.webId(), holder, transport));
        }
        case Kind::Diary:
            return asVoid(
                writeDiaryRecord(owner.auth, owner.webId(), m_marker, securityKey, transport));
        case Kind::Survey:
        case Kind::SurveyMade:
        case Kind::SurveyAcl:
            return asVoid(
                updateSurveyAnswers(owner.auth, owner.webId(), {surveyChange()}, transport));
        case Kind::Avatar:
            return plovar::uploadPatientAvatar(
                owner.webId(), std::make_shared<const solid_oidc::AuthData>(owner.auth), m_picture,
                std::nullopt, transport);
        case Kind::ClinicUpdate:
            return asVoid(applyClinicUpdate(owner.auth, owner.webId(), owner.url(m_updatePath),
                                            securityKey, transport));
        case Kind::DeleteFile:
            return asVoid(deleteItem(owner.auth, owner.url(m_path), transport));
        case Kind::ActivityLog:
            return asVoid(addActivityLogLine(owner.webId(), owner.auth, m_logLine.line,
                                             m_logLine.timeStamp, transport));
        case Kind::PutFile:
            return asVoid(createItem(true, m_path.section(QLatin1Char('/'), -1), m_marker,
                                     owner.webId(), owner.auth, madeFolder, true,
                                     QStringLiteral("text/turtle"), transport));
        case Kind::MakeFolder:
            return asVoid(createItem(false, QStringLiteral("folder-%1").arg(round), QString(),
                                     owner.webId(), owner.auth, madeFolder + QLatin1Char('/'),
                                     false, std::nullopt, transport));
        case Kind::MakeFile:
            return asVoid(createItem(true, m_path.section(QLatin1Char('/'), -1), m_marker,
                                     owner.webId(), owner.auth, madeFolder + QLatin1Char('/'),
                                     false, QStringLiteral("text/turtle"), transport));
        }
        qFatal("no such write");
    }

    // What the pod holds of this round's write.
    Held held() {
        switch (m_kind) {
        case Kind::Glucose: {
            const QString now = record("blood-glucose.ttl");
            if (now == m_before)
                return Held::Unchanged;
            const bool once = occurrences(now, m_marker) == 1 &&
                              occurrences(now, QStringLiteral("BloodGlucoseObservation")) ==
                                  m_beforeCount + 1;
            return once ? Held::Once : Held::Other;
        }
        case Kind::Observation:
        case Kind::Profile: {
            const QString now = record(m_kind == Kind::Profile ? "profile.ttl" : "observations.ttl");
            if (now == m_before)
                return Held::Unchanged;
            return occurrences(now, m_marker) == 1 ? Held::Once : Held::Other;
        }
        case Kind::Diary: {
            const QString now = record("diary.ttl");
            return now == m_marker ? Held::Once : now == m_before ? Held::Unchanged : Held::Other;
        }
        case Kind::Survey: {
            const QString now = text(m_path);
            if (now == m_before)
                return Held::Unchanged;
            return surveyAnswer() == m_marker && occurrences(now, m_marker) == 1 ? Held::Once
                                                                                 : Held::Other;
        }
        case Kind::SurveyMade:
        case Kind::SurveyAcl: {
            // Made, the file is there once with its answer, and anyone reads
            // it. Refused, it is still missing; the access list too when its
            // own write was refused.
            const QString file = QLatin1String(layout::surveyPublicPath);
            const HttpReply now = get(file);
            if (now.status == 404)
                return m_kind == Kind::SurveyMade ||
                               get(file + layout::file::aclSuffix).status == 404
                           ? Held::Unchanged
                           : Held::Other;
            const HttpReply anyone =
                valueOf(sendRequest("GET", QUrl(owner.url(file)), {}, {}, Credentials::None));
            return surveyAnswer() == m_marker &&
                           occurrences(QString::fromUtf8(now.body), m_marker) == 1 &&
                           anyone.status == 200
                       ? Held::Once
                       : Held::Other;
        }
        case Kind::Avatar: {
            const QByteArray now = get(m_path).body;
            return now == m_picture        ? Held::Once
                   : now == m_beforeBytes ? Held::Unchanged
                                          : Held::Other;
        }
        case Kind::ClinicUpdate: {
            if (text(m_path) == m_before)
                return Held::Unchanged;
            return clinicRecord() == m_marker ? Held::Once : Held::Other;
        }
        case Kind::DeleteFile: {
            const HttpReply now = get(m_path);
            return now.status == 404 ? Held::Once
                   : QString::fromUtf8(now.body) == m_before ? Held::Unchanged
                                                             : Held::Other;
        }
        case Kind::ActivityLog: {
            const QString now = text(m_path);
            if (now == m_before)
                return Held::Unchanged;
            return occurrences(now, m_marker) == 1 ? Held::Once : Held::Other;
        }
        case Kind::PutFile: {
            const HttpReply now = get(m_path);
            return now.status == 404                       ? Held::Unchanged
                   : QString::fromUtf8(now.body) == m_marker ? Held::Once
                                                             : Held::Other;
        }
        case Kind::MakeFolder: {
            const int count = madeCount(true);
            if (count == m_beforeCount)
                return Held::Unchanged;
            return count == m_beforeCount + 1 && get(m_path).status == 200 ? Held::Once
                                                                            : Held::Other;
        }
        case Kind::MakeFile: {
            const int count = madeCount(false);
            if (count == m_beforeCount)
                return Held::Unchanged;
            return count == m_beforeCount + 1 && QString::fromUtf8(get(m_path).body) == m_marker
                       ? Held::Once
                       : Held::Other;
        }
        }
        return Held::Other;
    }

    // The path of the resource whose write this round judges: the faults
    // and the odd answers go to its write alone.
    QRegularExpression writtenPath() const {
        return QRegularExpression(QRegularExpression::escape(m_path.section(QLatin1Char('/'), -2)) +
                                  '$');
    }

    // After a refusal, the same write tried again is done and held once.
    void nextTryHoldsIt() {
        QString message;
        const Ended again = endOf(write(sendRequest), &message);
        const Held after = held();
        QVERIFY2(again == Ended::Done && after == Held::Once,
                 qPrintable(QStringLiteral("next try %1, pod %2 (%3)")
                                .arg(nameOf(again), nameOf(after), message)));
    }

    static void addKindRows(const std::function<void(const KindInfo &)> &rows) {
        for (const KindInfo &info : kinds)
            rows(info);
    }

    static void addAnswerRows(std::initializer_list<int> statuses) {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("status");
        addKindRows([statuses](const KindInfo &info) {
            for (const int status : statuses)
                QTest::addRow("%s, %d", info.name, status) << int(info.kind) << status;
        });
    }

    // The write of the row answered with its status (a clear one: taken or
    // refused; an unclear one: 401, 409, 412, 5xx), judged by the pod.
    void judgeTheAnswer() {
        QFETCH(int, kind);
        QFETCH(int, status);
        const KindInfo &info = infoOf(Kind(kind));
        arrange(Kind(kind));
        QStringList seen;
        QString message;
        const Ended ended = endOf(write(answering(status, writtenPath(), &seen)), &message);
        const Held after = held();
        const QByteArray what =
            (QStringLiteral("%1, pod %2 (%3) after %4")
                 .arg(nameOf(ended), nameOf(after), message, seen.join(QStringLiteral(", "))))
                .toUtf8();
        if (isSuccess(status)) {
            QVERIFY2(ended == Ended::Done && after == Held::Once, what.constData());
            return;
        }
        const bool open = status == 401 || status == 409 || status == 412 || status >= 500;
        // A write that can be kept from landing late, whose fences all get
        // the same unclear answer, is neither done nor refused: its outcome
        // is said to be unknown. So is one answered 412 while the pod shows
        // its condition holding, each time it goes again (a write on a version
        // once more on it, then without it; a create a few times).
        const bool neverSettled = open && info.guard != Guard::None;
        QVERIFY2(ended == (neverSettled ? Ended::Unsettled : Ended::Refused), what.constData());
        QVERIFY2(after == Held::Unchanged, what.constData());
        // An answer that leaves the outcome open is settled by reading the
        // resource again; a plain refusal is not.
        qsizetype written = 0;
        const auto isRead = [](const QString &line) {
            return line.startsWith(QLatin1String("GET ")) ||
                   line.startsWith(QLatin1String("HEAD "));
        };
        while (written < seen.size() &&
               (isRead(seen.at(written)) ||
                !writtenPath().match(seen.at(written).section(QLatin1Char(' '), 1)).hasMatch()))
            ++written;
        QVERIFY2(written < seen.size(), what.constData());
        const QString readBackPath = seen.at(written).section(QLatin1Char(' '), 1);
        const bool readBack = seen.mid(written + 1).contains(QStringLiteral("GET ") + readBackPath);
        QVERIFY2(readBack == open, what.constData());
        // Each fence is a write of its own, a few at most.
        const qsizetype writes =
            std::count_if(seen.cbegin() + written, seen.cend(), [&](const QString &line) {
                return !isRead(line) && line.endsWith(readBackPath);
            });
        const qsizetype sent = !neverSettled                                   ? 1
                               : status == 412 && info.guard == Guard::Version ? 3
                                                                               : 4;
        QVERIFY2(writes == sent, what.constData());
        if (info.madeInSteps)
            nextTryHoldsIt();
    }

    struct Broken {
        const char *name;
        Fault fault;
        int status;
    };

    // A row for each write under each fault.
    static void addFaultRows(std::initializer_list<Broken> broken) {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("status");
        addKindRows([broken](const KindInfo &info) {
            for (const Broken &b : broken)
                QTest::addRow("%s, %s", info.name, b.name)
                    << int(info.kind) << int(b.fault) << b.status;
        });
    }

private slots:
    void initTestCase() {
        LogWatch::install();
        SolidServer &server = SolidServer::sharedWithFaults();
        owner.account = server.createAccount(QStringLiteral("writes"));
        QVERIFY(!owner.account.webId.isEmpty());
        owner.auth = login(server, owner.account);
        QVERIFY(!owner.auth.accessToken.isEmpty());
        pod = seedPod(owner, securityKey);
        QCOMPARE(putSurveyFile(), QStringLiteral("ok"));
        QCOMPARE(owner.put(madeFolder + QStringLiteral("/first.ttl"), QStringLiteral("<#a> <#b> <#c>.")),
                 QStringLiteral("ok"));
        QCOMPARE(owner.put(layout::activityLogPath(), QStringLiteral("<#a> <#b> \"c\".")),
                 QStringLiteral("ok"));
    }

    void cleanup() {
        faults().clearRules();
        faults().releaseHangs();
    }

    void eachWriteUnderEachFault_data() {
        addFaultRows({{"answer lost", Fault::LoseAnswer, 0},
                      {"body cut", Fault::CutBody, 0},
                      {"500", Fault::Status, 500},
                      {"412", Fault::Status, 412}});
    }

    void eachWriteUnderEachFault() {
        QFETCH(int, kind);
        QFETCH(int, fault);
        QFETCH(int, status);
        const KindInfo &info = infoOf(Kind(kind));
        arrange(Kind(kind));
        FaultRule rule = FaultRule::nthWrite(1, Fault(fault));
        rule.path = writtenPath();
        rule.status = status;
        rule.cutAfter = 10; // less than any write's body
        faults().setRules({rule});
        // A hang, and a request held, end at the transfer time-out, made short
        // for the faulted write alone: what follows (the read-back, the fence,
        // the next try) gets the app's own, however busy the machine.
        const bool late = Fault(fault) == Fault::HoldThenForward;
        std::optional<FaultedRequestLimit> shortLimit;
        if (Fault(fault) == Fault::Hang || late)
            shortLimit.emplace(rule, 2000);

        QString message;
        const Ended ended = endOf(write(sendRequest), &message);
        shortLimit.reset();
        QCOMPARE(faults().faultsApplied(), 1);
        faults().clearRules();
        faults().releaseHangs();
        QString lateAnswer;
        if (late) {
            // The request the app gave up on reaches the server only now.
            QCOMPARE(faults().heldCount(), 1);
            lateAnswer = faults().forwardHeldAndAwait();
            QVERIFY(!lateAnswer.isEmpty());
        }
        const Held after = held();
        const QByteArray seen = (QStringLiteral("%1, pod %2 (%3) %4")
                                     .arg(nameOf(ended), nameOf(after), message, lateAnswer))
                                    .toUtf8();

        // Reported done exactly when the pod holds the write once, but for
        // a late copy of a write that nothing can keep out.
        if (!(late && info.guard == Guard::None))
            QVERIFY2((ended == Ended::Done) == (after == Held::Once), seen.constData());
        QVERIFY2(ended != Ended::Unsettled, seen.constData());
        switch (Fault(fault)) {
        case Fault::LoseAnswer:
            QVERIFY2(ended == Ended::Done, seen.constData());
            break;
        case Fault::CutBody:
            // The HTTP stack may send the request again whole, which the
            // server takes when it had not yet taken the proof of the cut one.
            // Otherwise only the upload of a file leaves something behind:
            // what reached the server. It is never told as not in the pod:
            // what it replaced is put back, or it is said to be cut short.
            if (ended != Ended::Done)
                QVERIFY2(after == Held::Unchanged ||
                             (info.keepsCut && ended == Ended::CutShort && after == Held::Other),
                         seen.constData());
            break;
        case Fault::Status:
            if (status == 412) {
                // Refused while the pod shows its condition still holding
                // (nothing changed there): no refusal of it, so the write goes
                // again and is stored once. One on no condition stays refused.
                QVERIFY2(ended == (info.guard == Guard::None ? Ended::Refused : Ended::Done),
                         seen.constData());
                QVERIFY2(after == (info.guard == Guard::None ? Held::Unchanged : Held::Once),
                         seen.constData());
                break;
            }
            [[fallthrough]];
        default: {
            // The server did not take it (500 answered in its place, a hang
            // ended by the transfer time-out), or not yet (held). A write on
            // a version is fenced: not stored, and a late copy meets 412. A
            // create is sent again: the first copy to land makes the file.
            // Nothing keeps a late append or delete out: it lands once.
            switch (info.guard) {
            case Guard::Version:
                QVERIFY2(ended == Ended::NotStored && after == Held::Unchanged, seen.constData());
                break;
            case Guard::Create:
                QVERIFY2(ended == Ended::Done && after == Held::Once, seen.constData());
                break;
            case Guard::None:
                QVERIFY2(ended == Ended::Refused, seen.constData());
                QVERIFY2(after == (late ? Held::Once : Held::Unchanged), seen.constData());
                break;
            }
            if (late && info.guard != Guard::None) {
                const int lateStatus = lateAnswer.section(QLatin1Char(' '), -1).toInt();
                // A folder that is there answers a PUT of it with 409.
                QVERIFY2(lateStatus == 412 || (Kind(kind) == Kind::MakeFolder && lateStatus == 409),
                         seen.constData());
            }
            break;
        }
        }
        // What a cut left behind, the next try of the same write mends; a
        // file made in steps is made by the next try whichever step was
        // refused; a write not stored is stored by the next try, once.
        if (ended != Ended::Done &&
            (Fault(fault) == Fault::CutBody || info.madeInSteps || ended == Ended::NotStored))
            nextTryHoldsIt();
    }

    // The same for a write that hangs, and one held past the time limit that
    // reaches the server afterwards (each waits for the time-out).
    void eachWriteThatHangsOrArrivesLate_data() {
        addFaultRows({{"hang", Fault::Hang, 0}, {"held, then late", Fault::HoldThenForward, 0}});
    }
    void eachWriteThatHangsOrArrivesLate() { eachWriteUnderEachFault(); }

    // The answers of each group, for each write.
    void eachWriteJudgesEachClearAnswer_data() { addAnswerRows({200, 201, 204, 205, 307, 403}); }
    void eachWriteJudgesEachClearAnswer() { judgeTheAnswer(); }
    void eachWriteJudgesEachUnclearAnswer_data() { addAnswerRows({401, 409, 412, 500}); }
    void eachWriteJudgesEachUnclearAnswer() { judgeTheAnswer(); }

    // A write whose answer was lost (the server stored it) is sent once more
    // by the HTTP stack with the same proof; a server that runs that copy
    // too answers it as the pod then stands: 401 (the proof was used), 409
    // (the part a PATCH deletes is gone), 412 (a create's resource is there),
    // 404 (what a DELETE removes is gone), or 2xx. Whichever it is, the pod
    // decides: the write is done, and the pod holds it once.
    void aWriteSentTwiceIsJudgedByThePod_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("second");
        for (const Kind kind :
             {Kind::Glucose, Kind::Profile, Kind::MakeFile, Kind::MakeFolder, Kind::DeleteFile}) {
            QList<int> answers{401, 409, 412, 205};
            if (kind == Kind::DeleteFile)
                answers.append(404);
            for (const int second : std::as_const(answers))
                QTest::addRow("%s, second copy %d", infoOf(kind).name, second)
                    << int(kind) << second;
        }
    }
    void aWriteSentTwiceIsJudgedByThePod() {
        QFETCH(int, kind);
        QFETCH(int, second);
        arrange(Kind(kind));
        FaultRule lost = FaultRule::nthWrite(1, Fault::LoseAnswer);
        lost.path = writtenPath();
        FaultRule again = FaultRule::nthWrite(1, Fault::Status);
        again.path = writtenPath();
        again.status = second;
        faults().setRules({lost, again});
        QString message;
        const Ended ended = endOf(write(sendRequest), &message);
        const QStringList seen = faults().seen();
        QCOMPARE(faults().faultsApplied(), 2);
        faults().clearRules();
        const Held after = held();
        QVERIFY2(ended == Ended::Done && after == Held::Once,
                 qPrintable(QStringLiteral("%1, pod %2 (%3) after %4")
                                .arg(nameOf(ended), nameOf(after), message,
                                     seen.join(QStringLiteral(", ")))));
    }

    // The forms a server's versions come in: strong tags, weak ones (W/"…",
    // as behind a proxy that compresses its answers), none, and one tag for
    // every resource, which the server does not compare. A save is stored
    // once in each, never refused as changed elsewhere: on its version where
    // the tag is one, else without a condition, which the patient is told of
    // once. (The one tag is tried twice before the save goes without it.)
    void eachVersionFormTakesTheSave_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("form");
        for (const Kind kind : {Kind::Glucose, Kind::Survey, Kind::Avatar, Kind::ClinicUpdate}) {
            for (const char *form : {"strong", "weak", "none", "one tag"})
                QTest::addRow("%s, %s", infoOf(kind).name, form) << int(kind) << QString(form);
        }
    }
    void eachVersionFormTakesTheSave() {
        QFETCH(int, kind);
        QFETCH(QString, form);
        arrange(Kind(kind));
        FaultRule rule;
        rule.times = -1;
        if (form == QLatin1String("weak")) {
            rule.fault = Fault::RewriteAnswerHead;
            rule.answerHead = withEtag([](const QByteArray &tag) { return "W/" + tag; });
        } else if (form == QLatin1String("one tag")) {
            rule.fault = Fault::RewriteAnswerHead;
            rule.answerHead = withEtag([](const QByteArray &) { return "\"one\""; });
        } else if (form == QLatin1String("none")) {
            rule.fault = Fault::NoEtag;
        }
        faults().setRules({rule});
        VersionNotice::instance().reset();
        QSignalSpy told(&VersionNotice::instance(), &VersionNotice::unversionedServer);
        QList<HttpHeaders> writes;
        QString message;
        const Ended ended = endOf(write(notingWrites(writtenPath(), &writes)), &message);
        faults().clearRules();
        const Held after = held();
        QVERIFY2(ended == Ended::Done && after == Held::Once,
                 qPrintable(
                     QStringLiteral("%1, pod %2 (%3)").arg(nameOf(ended), nameOf(after), message)));
        const bool strong = form == QLatin1String("strong");
        const bool oneTag = form == QLatin1String("one tag");
        QCOMPARE(writes.size(), oneTag ? 3 : 1);
        QCOMPARE(hasHeader(writes.first(), "If-Match"), strong || oneTag);
        QCOMPARE(hasHeader(writes.last(), "If-Match"), strong);
        QCOMPARE(told.size(), strong ? 0 : 1);
    }

    // An upload cut short on its way, which the server kept as it came, is
    // never left as "not in your pod": the app puts back what it replaced
    // where it has that (the picture as read, a long record's document as
    // read; the pod is as before and the save can go again), and where it
    // has not (a picture whose version alone was asked) it says that the
    // file is cut short; the next save mends it. (A server does not always
    // keep what reached it of a cut upload: then the pod is as before, and
    // the save was not stored.)
    void aCutUploadIsPutBackOrToldAsCut_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("asRead"); // the write has what it replaces
        QTest::newRow("picture as read") << int(Kind::Avatar) << true;
        QTest::newRow("picture, its version asked") << int(Kind::Avatar) << false;
        QTest::newRow("long record") << int(Kind::Diary) << true;
    }
    void aCutUploadIsPutBackOrToldAsCut() {
        QFETCH(int, kind);
        QFETCH(bool, asRead);
        QTemporaryDir copies;
        plovar::setAvatarFolder(copies.path());
        const auto restore = qScopeGuard([] { plovar::setAvatarFolder({}); });
        arrange(Kind(kind));
        // More than a SPARQL Update carries: the record goes as a whole document.
        if (Kind(kind) == Kind::Diary)
            m_marker = QStringLiteral("<#d> <http://purl.org/dc/terms/title> \"%1\".")
                           .arg(QString(300000, QLatin1Char('d')));
        const auto auth = std::make_shared<const solid_oidc::AuthData>(owner.auth);
        std::optional<plovar::AvatarVersion> version;
        if (Kind(kind) == Kind::Avatar && asRead)
            version = valueOf(plovar::loadPatientAvatar(owner.webId(), auth)).version;
        // The copy that the HTTP stack sends again whole is refused, as the
        // server refuses a proof it has seen.
        FaultRule cut = FaultRule::nthWrite(1, Fault::CutBody);
        cut.path = writtenPath();
        cut.cutAfter = 10;
        FaultRule again = FaultRule::nthWrite(1, Fault::Status);
        again.path = writtenPath();
        again.status = 401;
        faults().setRules({cut, again});
        QString message;
        const Ended ended =
            endOf(Kind(kind) == Kind::Avatar
                      ? plovar::uploadPatientAvatar(owner.webId(), auth, m_picture, version)
                      : write(sendRequest),
                  &message);
        const QStringList seen = faults().seen();
        faults().clearRules();
        const Held after = held();
        const QByteArray what =
            (QStringLiteral("%1, pod %2 (%3) after %4")
                 .arg(nameOf(ended), nameOf(after), message, seen.join(QStringLiteral(", "))))
                .toUtf8();
        const bool cutKept = ended == Ended::CutShort && after == Held::Other &&
                             message == QLatin1String(message::writeCutShort);
        QVERIFY2((ended == Ended::NotStored && after == Held::Unchanged) || (!asRead && cutKept),
                 what.constData());
        if (Kind(kind) == Kind::Avatar)
            version = valueOf(plovar::loadPatientAvatar(owner.webId(), auth)).version;
        const Ended next =
            endOf(Kind(kind) == Kind::Avatar
                      ? plovar::uploadPatientAvatar(owner.webId(), auth, m_picture, version)
                      : write(sendRequest),
                  &message);
        QVERIFY2(next == Ended::Done && held() == Held::Once, qPrintable(message));
    }

    // A write whose answer was lost, and whose read-back then fails too, is
    // neither done nor refused: its outcome is unknown, and said so. It was
    // sent once. (A first step left unsettled stops its write before the file
    // is made.)
    void aWriteWhoseReadBackFailsIsUnsettled_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("readStatus");
        addKindRows([](const KindInfo &info) {
            if (info.firstStep)
                return;
            QTest::addRow("%s, read-back 500", info.name) << int(info.kind) << 500;
            QTest::addRow("%s, read-back without answer", info.name) << int(info.kind) << 0;
        });
    }
    void aWriteWhoseReadBackFailsIsUnsettled() {
        QFETCH(int, kind);
        QFETCH(int, readStatus);
        arrange(Kind(kind));
        QString message;
        const Ended ended = endOf(write(readBackFailing(readStatus, writtenPath())), &message);
        const Held after = held();
        const QByteArray seen =
            (QStringLiteral("%1, pod %2 (%3)").arg(nameOf(ended), nameOf(after), message)).toUtf8();
        QVERIFY2(ended == Ended::Unsettled, seen.constData());
        QVERIFY2(after == Held::Once, seen.constData());
    }

    // A write held past the limit that reaches the server after the read-back
    // but before the fence: the fence meets 412, the pod read again holds the
    // write, and it is done, once.
    void aLateWriteThatLandsBeforeItsFenceIsDone() {
        arrange(Kind::Glucose);
        const FaultRule hold = FaultRule::nthWrite(1, Fault::HoldThenForward, "blood-glucose\\.ttl$");
        faults().setRules({hold});
        const FaultedRequestLimit shortLimit(hold, 2000);
        const qsizetype lateBefore = faults().lateAnswers().size();
        auto writes = std::make_shared<QStringList>();
        HttpTransport transport = [this, writes,
                                   lateBefore](const QByteArray &method, const QUrl &url,
                                               const HttpHeaders &headers, const QByteArray &body,
                                               Credentials credentials) {
            if (method == "GET" || !url.path().endsWith(QLatin1String("blood-glucose.ttl")))
                return sendRequest(method, url, headers, body, credentials);
            writes->append(QString::fromLatin1(method));
            if (writes->size() != 2)
                return sendRequest(method, url, headers, body, credentials);
            // The fence: the held write goes first.
            faults().forwardHeld();
            return whenLateAnswered(faults(), lateBefore + 1)
                .then([=] { return sendRequest(method, url, headers, body, credentials); })
                .unwrap();
        };
        QString message;
        QCOMPARE(endOf(write(transport), &message), Ended::Done);
        QCOMPARE(writes->size(), 2);
        const QString lateAnswer = faults().lateAnswers().constLast();
        QVERIFY2(isSuccess(lateAnswer.section(QLatin1Char(' '), -1).toInt()),
                 qPrintable(lateAnswer));
        QCOMPARE(held(), Held::Once);
    }

    // A reading whose answer was lost is saved, once; saving it again stores
    // nothing more.
    void aReadingWhoseAnswerWasLostIsStoredOnce() {
        arrange(Kind::Glucose);
        faults().setRules({FaultRule::nthWrite(1, Fault::LoseAnswer, "blood-glucose\\.ttl$")});
        QString message;
        QCOMPARE(endOf(write(sendRequest), &message), Ended::Done);
        faults().clearRules();
        QCOMPARE(held(), Held::Once);
        QCOMPARE(endOf(write(sendRequest), &message), Ended::Done);
        QCOMPARE(held(), Held::Once);
    }

    // A record that is not there yet is made only while it is still not
    // there: one made elsewhere in the meantime is not replaced.
    void aMissingRecordIsCreatedOnlyWhileItIsMissing() {
        const QString path = SeededPod::pathOf("diary.ttl");
        QCOMPARE(owner.remove(path), QString());
        const QString record = QStringLiteral("<#d> <http://purl.org/dc/terms/title> \"New\".");
        QCOMPARE(failureOf(writeDiaryRecord(owner.auth, owner.webId(), record, securityKey)),
                 QString());
        QCOMPARE(this->record("diary.ttl"), record);

        QCOMPARE(owner.remove(path), QString());
        const QString elsewhere = QStringLiteral("<#me> <#v> \"made elsewhere\".");
        // Another device makes the file between this save's read and its write.
        auto interposed = std::make_shared<bool>(false);
        HttpTransport transport = [this, elsewhere, interposed](
                                      const QByteArray &method, const QUrl &url,
                                      const HttpHeaders &headers, const QByteArray &body,
                                      Credentials credentials) {
            if (method != "PATCH" || *interposed)
                return sendRequest(method, url, headers, body, credentials);
            *interposed = true;
            return createItem(true, QStringLiteral("diary.ttl"), elsewhere, owner.webId(),
                              owner.auth, QStringLiteral("solid-health/diary"), true,
                              QStringLiteral("text/turtle"))
                .then([=](const QString &) {
                    return sendRequest(method, url, headers, body, credentials);
                })
                .unwrap();
        };
        QVERIFY(failureAs<WriteConflict>(
            writeDiaryRecord(owner.auth, owner.webId(), record, securityKey, transport)));
        QCOMPARE(text(path), elsewhere);
    }

    // A survey file is made only while it is missing, or holds the first part
    // of what the update makes: one written elsewhere between the update's
    // read and its write is not replaced.
    void aSurveyFileIsMadeOnlyWhileItIsAsRead_data() {
        QTest::addColumn<bool>("cut"); // the file holds the first bytes of what the update makes
        QTest::newRow("missing") << false;
        QTest::newRow("cut") << true;
    }
    void aSurveyFileIsMadeOnlyWhileItIsAsRead() {
        QFETCH(bool, cut);
        arrange(Kind::SurveyMade);
        if (cut)
            QCOMPARE(owner.put(m_path, newSurveyFileBody({surveyChange()}).left(10)),
                     QStringLiteral("ok"));
        const QString elsewhere =
            QStringLiteral("<#me> <%1contactMethod> \"Elsewhere\".").arg(ns::surveyPredicates());
        // Another device writes the file just before this update's PUT of it.
        auto interposed = std::make_shared<bool>(false);
        HttpTransport transport = [this, elsewhere, interposed](
                                      const QByteArray &method, const QUrl &url,
                                      const HttpHeaders &headers, const QByteArray &body,
                                      Credentials credentials) {
            if (method != "PUT" || !url.path().endsWith(QLatin1String(layout::surveyPublicPath)) ||
                *interposed)
                return sendRequest(method, url, headers, body, credentials);
            *interposed = true;
            return owner.overwrite(m_path, elsewhere)
                .then([=](const QString &) {
                    return sendRequest(method, url, headers, body, credentials);
                })
                .unwrap();
        };
        QString message;
        QCOMPARE(endOf(write(transport), &message), Ended::Conflict);
        QVERIFY(*interposed);
        QCOMPARE(text(m_path), elsewhere);
    }

    // On a server that sends no ETag a write cannot carry the version it was
    // built on: it is logged each time, and told once.
    // On a server that names no versions a write goes without a condition,
    // and nothing can keep a late copy of it out: held past the limit and not
    // found by its read-back, it is neither done nor refused, and said to be
    // one that may still arrive. It does arrive, once.
    void aLateWriteWithoutAVersionIsSaidToMayArrive() {
        arrange(Kind::Profile);
        const FaultRule hold =
            FaultRule::nthWrite(1, Fault::HoldThenForward, writtenPath().pattern());
        faults().setRules({hold});
        const FaultedRequestLimit shortLimit(hold, 2000);
        QList<HttpHeaders> writes;
        QString message;
        QCOMPARE(endOf(write(withoutEtags(&writes)), &message), Ended::Unsettled);
        QCOMPARE(message, QLatin1String(message::writeMayArriveUnversioned));
        QCOMPARE(faults().faultsApplied(), 1);
        faults().clearRules();
        // No fence was sent: there is no version to make stale.
        QCOMPARE(writes.size(), 1);
        QCOMPARE(held(), Held::Unchanged);
        const QString late = faults().forwardHeldAndAwait();
        QVERIFY2(isSuccess(late.section(QLatin1Char(' '), -1).toInt()), qPrintable(late));
        QCOMPARE(held(), Held::Once);
    }

    void writesWithoutAVersionAreLoggedAndToldOnce() {
        VersionNotice::instance().reset();
        QSignalSpy told(&VersionNotice::instance(), &VersionNotice::unversionedServer);
        QList<HttpHeaders> writes;
        const qsizetype logged = LogWatch::lines().filter("goes without a version").size();
        for (int i = 0; i < 2; ++i) {
            arrange(Kind::Profile);
            QString message;
            QCOMPARE(endOf(write(withoutEtags(&writes)), &message), Ended::Done);
            QCOMPARE(held(), Held::Once);
        }
        QCOMPARE(writes.size(), 2);
        for (const HttpHeaders &headers : writes)
            QVERIFY(!hasHeader(headers, "If-Match") && !hasHeader(headers, "If-None-Match"));
        QCOMPARE(LogWatch::lines().filter("goes without a version").size(), logged + 2);
        QCOMPARE(told.size(), 1);
        QCOMPARE(told.at(0).at(0).toString(), QStringLiteral("localhost"));

        // A server that does send ETags is not taken for one that never does
        // when one answer lacks it.
        VersionNotice::instance().reset();
        writes.clear();
        QString message;
        arrange(Kind::Profile);
        QCOMPARE(endOf(write(sendRequest), &message), Ended::Done);
        arrange(Kind::Profile);
        QCOMPARE(endOf(write(withoutEtags(&writes)), &message), Ended::Done);
        QCOMPARE(writes.size(), 1);
        QCOMPARE(told.size(), 1);
        QCOMPARE(LogWatch::lines().filter("goes without a version").size(), logged + 3);
    }
};

QTEST_GUILESS_MAIN(TestSettledWrites)
#include "test_settled_writes.moc"
