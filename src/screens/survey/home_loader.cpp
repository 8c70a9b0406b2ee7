/*
 * Gathers the home screen's data from four reads that run side by side: the WebID profile, the
 * private profile, the clinic record and the newest update file. loadHomeData starts them, and
 * each puts its part into a shared Join and counts down. The last one to answer settles whether
 * the update file or the clinic record supplies the appointments, and finishes the promise.
 * Separately, buildProfData merges both profiles into one flat map of display texts, and
 * ensureProfileDefaults fills keys a map lacks.
 */
#include "screens/survey/home_loader.h"

#include "shell/road_reads.h"
#include "shell/secure_storage.h"
#include "utils/shell_log.h"

#include <models/common/applied_update.h>
#include <models/common/enc_requests.h>
#include <models/common/pod_error.h>
#include <models/common/pod_layout.h>
#include <models/common/profile_requests.h>
#include <models/common/rest_api.h>
#include <models/common/update_requests.h>
#include <models/main/ontology.h>
#include <models/providers/app_state.h>
#include <models/rdf/readers.h>
#include <models/rdf/turtle_access.h>
#include <plovar/settings.h>

#include <QCoreApplication>
#include <QPromise>

#include <functional>
#include <memory>

namespace plovar {

namespace {

const QString notAvailable = QStringLiteral("N/A");

// A reader of the WebID profile that finds nothing in a document it cannot read.
QString profileValue(const std::function<QString()> &read) {
    // Only ReaderError turns into an empty text, so one unreadable value does not cost the others;
    // other exceptions pass through to the caller.
    try {
        return read();
    } catch (const models::ReaderError &) {
        return {};
    }
}

// Joins the four reads; answers once each has answered, with the first
// failure when one failed.
struct Join {
    AuthDataPtr authData; // kept alive until every read has answered
    QPromise<HomeData> promise;
    HomeData data;
    std::optional<QDateTime> updateTime;  // the stamp of the newest update file
    std::optional<QDateTime> appliedTime; // the update the clinic record holds
    std::optional<models::ContainerList> listing;
    std::exception_ptr failure;
    // Has to match the number of reads loadHomeData starts. Were it higher, the promise would
    // never finish; were it lower, it would finish before all the data is in.
    int pending = 4;

    // A failure counts as an answer too, so the join still waits for the other reads. Later
    // failures are dropped in favour of the first.
    void failed(const std::exception_ptr &error) {
        if (!failure)
            failure = error;
        done();
    }

    // Call it once for each read, after its results are stored: the last call moves data out. The
    // first three calls bring pending to 3, 2 and 1 and return; the fourth goes on.
    void done() {
        if (--pending > 0)
            return;
        // One failed read fails the whole load: what the others brought is dropped and AppState
        // keeps the list it had.
        if (failure) {
            promise.setException(failure);
        } else {
            if (listing)
                models::AppState::instance().setUpdateFiles(*listing);
            // An update file no newer than the one the record holds is no
            // newer data: one the patient chose not to apply, say.
            if (updateTime && appliedTime && *updateTime <= *appliedTime)
                data.appointmentData.reset();
            // Has to follow the reset above. With an update stamped 10:00 and a record that
            // already holds the 10:00 update, the file's data is cleared first, and only then does
            // the record get to supply the appointments.
            useClinicRecord(data);
            promise.addResult(std::move(data));
        }
        // Needed after a result and after an exception alike; without it the future would stay
        // unfinished.
        promise.finish();
    }

    // With no newer update file pending, the applied clinic record holds the
    // appointments and medications.
    static void useClinicRecord(HomeData &data) {
        if (data.appointmentData || data.clinicText.trimmed().isEmpty())
            return;
        // A record that cannot be parsed is logged and leaves the appointments unset; it does not
        // fail the load.
        try {
            data.appointmentData = models::extractApptMedData(data.clinicText);
        } catch (const std::exception &error) {
            qCWarning(lcShell) << "no appointments in the clinic record:"
                               << QString::fromStdString(models::detail::parseErrorSummary(error));
        }
    }
};

// The update the clinic record holds, from the record as stored; nothing
// when it names none or is not Turtle (its record then does not open either).
std::optional<QDateTime> appliedUpdate(const QString &stored, const QString &recordUrl) {
    // Without a time, done() skips its comparison and keeps the update file's data.
    if (stored.isEmpty())
        return std::nullopt;
    try {
        return models::appliedUpdateTime(models::appliedUpdateMarks(stored, recordUrl));
    } catch (const models::ReaderError &) {
        return std::nullopt;
    }
}

// The WebID profile document: its text, "" when it is not there (404).
QFuture<QString> readProfileDocument(const solid_oidc::AuthData &auth, const QString &url) {
    // A missing document is an answer, not a failure. Any status other than 200 and 404 throws,
    // and the exception travels through the future to the join.
    return models::fetchVersioned(auth, url).then([url](const models::VersionedText &read) {
        if (read.status == 404)
            return QString();
        if (read.status != 200)
            throw models::ReadError(QLatin1String(models::message::loadFailed), read.status);
        return read.text;
    });
}

} // namespace

// Cuts the server address and the fixed tail: the default server's address, then "alice", then
// "/profile/card#me" leaves "alice". A WebID on another server keeps its address in the result.
QString homePodName(const QString &webId) {
    QString name = webId;
    name.remove(QString::fromUtf8(settings::defaultSolidServer));
    name.remove(QStringLiteral("/profile/card#me"));
    return name;
}

QFuture<HomeData> loadHomeData(const MainScreenArgs &args) {
    // Errors found before the reads start come back as a failed future too, so callers handle them
    // in one place.
    if (!args.authData)
        return QtFuture::makeExceptionalFuture<HomeData>(
            std::make_exception_ptr(models::PodError(QStringLiteral("Not logged in."))));
    const solid_oidc::AuthData &auth = *args.authData;
    const QString webId = args.webId;
    const models::SecureKey holder =
        args.secureKeyObject ? *args.secureKeyObject : models::SecureKey{};
    // Only whether this throws matters, the result is not used: a login without a usable token
    // ends here, before any request is sent.
    try {
        (void)models::getRsaInfoAccessToken(auth);
    } catch (...) {
        return QtFuture::makeExceptionalFuture<HomeData>(std::current_exception());
    }

    // The handlers below share ownership, so the join lives until the last of them is gone. It
    // also holds the login, which keeps the auth reference valid after args has gone.
    auto join = std::make_shared<Join>();
    join->authData = args.authData;
    join->promise.start();
    QFuture<HomeData> result = join->promise.future();
    // Handlers run in the application object's thread, one after another, which is why the join
    // needs no lock. They do not depend on a screen staying open.
    QObject *context = QCoreApplication::instance();

    // Runs while the failed read's exception is being handled, so current_exception() is that
    // exception. It also covers a then() step that throws before its done(), and the count still
    // comes out right.
    const auto failed = [join] {
        join->failed(std::current_exception());
    };
    // What the login road read just now is not read again.
    const std::optional<RoadReads> road = takeRoadReads(webId);
    // The document's address is the WebID without its fragment: ".../card#me" is read at
    // ".../card". An empty text from the login road counts as not read and is fetched.
    const QString documentUrl = QString(webId).remove(QStringLiteral("#me"));
    (road && !road->profileDocument.isEmpty() ? QtFuture::makeReadyFuture(road->profileDocument)
                                              : readProfileDocument(auth, documentUrl))
        .then(context,
              [join](const QString &text) {
                  join->data.profileDocument = text;
                  join->done();
              })
        .onFailed(context, failed);

    const QString profileUrl =
        models::layout::podUrl(webId, models::layout::path(models::layout::folder::personal,
                                                           models::layout::file::profile));
    // Both encrypted files are opened with one read of ind-keys.ttl; what the
    // road's structure check read of the three is not read again.
    const models::HttpTransport transport =
        road ? answeringFrom(road->files) : models::HttpTransport(models::sendRequest);
    const models::IndKeysRead keys(auth, webId, transport);
    models::fetchPrivateProfileData(secureStorage(), profileUrl, webId, auth, homePodName(webId),
                                    holder, keys, transport)
        .then(context,
              [join](const models::OrderedMap<QString> &profile) {
                  join->data.privateProfile = profile;
                  join->done();
              })
        .onFailed(context, failed);

    const QString clinicUrl =
        models::layout::podUrl(webId, models::layout::path(models::layout::folder::medical,
                                                           models::layout::file::communicare));
    models::readIndEncFileAsStored(secureStorage(), clinicUrl,
                                   QLatin1String(models::layout::file::communicare), auth, webId,
                                   holder, keys, transport)
        .then(context,
              [join, clinicUrl](const models::OpenedEncFile &file) {
                  // The opened text feeds the appointments, while the applied time comes from the
                  // record as stored, so both forms are needed.
                  join->data.clinicText = file.record;
                  join->appliedTime = appliedUpdate(file.stored, clinicUrl);
                  join->done();
              })
        .onFailed(context, failed);

    models::fetchLatestUpdate(secureStorage(), webId, auth, holder,
                              road ? road->updateFiles : std::nullopt)
        .then(context,
              [join](const models::LatestUpdate &latest) {
                  // The data and the time go together: done() may drop the data again once the
                  // clinic record's time is known, whichever read answers first.
                  join->data.appointmentData = latest.data;
                  join->updateTime = models::updateFileTime(latest.fileName);
                  join->listing = latest.listing;
                  join->done();
              })
        .onFailed(context, failed);
    return result;
}

QString patientIdFor(const QString &name) {
    // A name that yields no patient id gets the invitation text in its place.
    return models::podAccountPatientId(name).value_or(
        QStringLiteral("Tap here to partiticapte in the trial"));
}

models::OrderedMap<QString> buildProfData(const QString &profileDocument,
                                          const models::OrderedMap<QString> &privateProfile,
                                          const QString &webId) {
    const models::PodProfile document(models::withoutBlankNodes(profileDocument),
                                      QString(webId).remove(QStringLiteral("#me")));
    const QString picture = profileValue([&] { return document.getProfPicture(); });
    const QString organisation =
        profileValue([&] { return document.getPersonalInfo(QStringLiteral("organization-name")); });
    const QString country =
        profileValue([&] { return document.getPersonalInfo(QStringLiteral("country-name")); });
    const QString region =
        profileValue([&] { return document.getPersonalInfo(QStringLiteral("region")); });
    // A key the private profile lacks becomes "N/A", whereas the values read from the public
    // document above are left empty.
    auto stored = [&](const char *key) {
        return privateProfile.value(QLatin1String(key), notAvailable);
    };

    // Keeps what follows the last hyphen: "1-Female" becomes "Female". A text without one, "N/A"
    // included, stays as it is.
    QString gender = stored("Gender");
    if (gender.contains(QLatin1Char('-')))
        gender = gender.section(QLatin1Char('-'), -1);
    const QString name = stored("fn");

    // A picture value without "http" in it gives way to the default picture. The place reads
    // country first, as in "Australia, Victoria", or just the country when there is no region.
    return {
        {"name", name},
        {"picUrl", picture.contains(QLatin1String("http"))
                       ? picture
                       : QString::fromUtf8(settings::defaultPictureUrl)},
        {"dob", stored("bday")},
        {"occupation", stored("Occupation")},
        {"org", organisation},
        {"loc", region.isEmpty() ? country : country + QStringLiteral(", ") + region},
        {"gender", gender},
        {"bestContactPhone", stored("BestContactPhone")},
        {"alternativeContactPhone", stored("AlternativeContactPhone")},
        {"aboriginalIdentify", stored("AboriginalIdentify")},
        {"email", stored("Email")},
        {"language", stored("Language")},
        {"education", stored("Education")},
        {"maritalStatus", stored("MaritalStatus")},
        {"address", stored("Address")},
        {"medicare", stored("Medicare")},
        {"pension", stored("Pension")},
        {"healthcare", stored("Healthcare")},
        {"healthcareExpire", stored("HealthcareExpire")},
        {"medicareExpire", stored("MedicareExpire")},
        {"pensionExpire", stored("PensionExpire")},
        {"registeredCTG", stored("RegisteredCTG")},
        {"patientID", patientIdFor(name)},
    };
}

// Adds missing keys only; a key that is there keeps its value, even an empty one. A map from
// buildProfData already has all of these and comes out unchanged.
void ensureProfileDefaults(models::OrderedMap<QString> &profData) {
    for (const char *key :
         {"name", "picUrl", "dob", "alternativeContactPhone", "bestContactPhone",
          "aboriginalIdentify", "email", "address", "medicare", "healthcare", "pension",
          "medicareExpire", "healthcareExpire", "pensionExpire", "registeredCTG"}) {
        if (!profData.contains(QLatin1String(key)))
            profData.insert(QLatin1String(key), notAvailable);
    }
}

} // namespace plovar
