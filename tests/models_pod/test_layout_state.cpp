// The pod layout, the app state, the activity-log entry text and the checks
// made on what the pod and the token hand us.
#include <models/common/activity_log.h>
#include <models/common/pod_error.h>
#include <models/common/pod_layout.h>
#include <models/common/rest_api.h>
#include <models/main/namespaces.h>
#include <models/providers/app_state.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace models;

namespace {

// A clock that stands still, so that a time stamp made from now() can be compared with a fixed
// text.
class FixedClock : public solid_oidc::Clock {
public:
    explicit FixedClock(QDateTime at)
        : m_at(std::move(at)) {}
    QDateTime now() const override { return m_at; }
    // Returns a future that is already finished whatever the duration, so code that waits on this
    // clock goes on at once.
    QFuture<void> delay(std::chrono::milliseconds) override { return QtFuture::makeReadyFuture(); }

private:
    QDateTime m_at;
};

// Builds a token of three parts joined by dots, with the payload as its middle part. The last part
// is a constant and is not computed from the other two, so a test can vary the claims freely.
QString tokenWithPayload(const QJsonObject &payload) {
    const QByteArray header =
        QByteArray(R"({"alg":"ES256"})")
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    // JWT parts use the URL alphabet of Base64 without padding; the standard alphabet could put +
    // or / and trailing = signs into the token.
    const QByteArray body =
        QJsonDocument(payload)
            .toJson(QJsonDocument::Compact)
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    return QString::fromLatin1(header + '.' + body + ".c2ln");
}

} // namespace

// Checks fixed tables, generated texts and input checks without any network. Many expectations are
// exact lists or strings, so a change to the layout, the initial state or the wording of an update
// has to be made here too.
class TestLayoutState : public QObject {
    Q_OBJECT

private slots:
    void layoutListsNineFoldersAndTwentyOneFiles() {
        QCOMPARE(
            layout::folders(),
            (QStringList{"solid-health", "solid-health/updates", "solid-health/sharing",
                         "solid-health/shared", "solid-health/personal", "solid-health/medical",
                         "solid-health/encryption", "solid-health/logs", "solid-health/diary"}));
        QStringList paths;
        for (const layout::LayoutFile &file : layout::files())
            paths.append(file.path());
        // Order counts as well as content: the checks below pick files by index, and an entry put
        // in ahead of them would shift what they look at.
        QCOMPARE(paths, (QStringList{"solid-health/sharing/public-key.ttl",
                                     "solid-health/sharing/public-key.ttl.acl",
                                     "solid-health/sharing/file-transfer-public-key.ttl",
                                     "solid-health/sharing/file-transfer-public-key.ttl.acl",
                                     "solid-health/logs/permissions-log.ttl",
                                     "solid-health/logs/permissions-log.ttl.acl",
                                     "solid-health/logs/activity-log.ttl",
                                     "solid-health/logs/activity-log.ttl.acl",
                                     "solid-health/shared/.acl",
                                     "solid-health/medical/communicare.ttl",
                                     "solid-health/medical/communicare.ttl.acl",
                                     "solid-health/medical/observations.ttl",
                                     "solid-health/medical/observations.ttl.acl",
                                     "solid-health/medical/blood-glucose.ttl",
                                     "solid-health/medical/blood-glucose.ttl.acl",
                                     "solid-health/encryption/enc-keys.ttl",
                                     "solid-health/encryption/ind-keys.ttl",
                                     "solid-health/personal/profile.ttl",
                                     "solid-health/personal/profile.ttl.acl",
                                     "solid-health/diary/diary.ttl",
                                     "solid-health/diary/diary.ttl.acl"}));
        // Index 1 is public-key.ttl.acl, and dropping .acl gives the name of the file it guards.
        // Index 8 is shared/.acl, where nothing is left once .acl is dropped, so its guarded name
        // is empty.
        const layout::LayoutFile acl = layout::files().at(1);
        QVERIFY(acl.isAcl());
        QCOMPARE(acl.guardedName(), QStringLiteral("public-key.ttl"));
        QVERIFY(!layout::files().at(0).isAcl());
        QCOMPARE(layout::files().at(8).guardedName(), QString());
    }

    void podUrlsReplaceTheWebIdEnding() {
        const QString webId = QStringLiteral("https://pod.example/jane/profile/card#me");
        QCOMPARE(layout::podUrl(webId, layout::activityLogPath()),
                 QStringLiteral("https://pod.example/jane/solid-health/logs/activity-log.ttl"));
        QCOMPARE(layout::podRoot(webId), QStringLiteral("https://pod.example/jane/"));
        // The folder path brings its own closing slash, unlike the entries of layout::folders(),
        // which have none.
        QCOMPARE(layout::podUrl(webId, layout::updatesFolderPath()),
                 QStringLiteral("https://pod.example/jane/solid-health/updates/"));
    }

    void encryptedDataFilesAreNamedInKeyFileOrder() {
        QCOMPARE(layout::encryptedDataFiles(),
                 (QStringList{"communicare.ttl", "observations.ttl", "blood-glucose.ttl",
                              "profile.ttl", "diary.ttl"}));
        QStringList paths;
        for (const QString &name : layout::encryptedDataFiles())
            paths << layout::dataFilePath(name);
        // These paths start below solid-health, whereas LayoutFile::path() includes that folder.
        QCOMPARE(paths, (QStringList{"medical/communicare.ttl", "medical/observations.ttl",
                                     "medical/blood-glucose.ttl", "personal/profile.ttl",
                                     "diary/diary.ttl"}));
        // enc-keys.ttl belongs to the layout but is not one of the encrypted data files, so the
        // lookup gives an empty text and no error.
        QCOMPARE(layout::dataFilePath("enc-keys.ttl"), QString());
    }

    void appStateStartsWithItsInitialValues() {
        AppState state;
        QCOMPARE(state.settingTabIndex(), 0);
        QCOMPARE(state.updateFiles(), ContainerList());
        QVERIFY(state.medicalDataInfo().isEmpty());
        QVERIFY(!state.missingDataShown());
        QVERIFY(state.nextAppointAlert());
        // Size, first key and last key together pin the extent of the map without listing all its
        // keys.
        QCOMPARE(state.profData().size(), 23);
        QCOMPARE(state.profData().keys().first(), QStringLiteral("name"));
        QCOMPARE(state.profData().keys().last(), QStringLiteral("patientID"));
        QCOMPARE(state.profData().value("dob"), QString());
        // The keys stand in a chosen order, not an alphabetical one, so the map has to keep the
        // order of insertion.
        QCOMPARE(state.bushMedTypes().keys(),
                 (QStringList{"Flying Fox", "Dugong", "Green Ants", "Yams",
                              "Wild Honey (sugar bag)", "Noni fruit (burn mayee)", "Other"}));
        // Spelled with a small f here and a capital F in the map above; the comparison is exact,
        // so the two texts are not interchangeable.
        QCOMPARE(state.mainlandMeats().keys().at(3), QStringLiteral("Flying fox"));
        QCOMPARE(state.seafoodTypes().size(), 11);
        QCOMPARE(state.fruitVegTypes().value("Taro"), false);
    }

    void settingAValueTellsItsWatchersOnce() {
        AppState state;
        // A spy records only what is emitted after it is made, so all three come before the first
        // setter call.
        QSignalSpy tab(&state, &AppState::settingTabIndexChanged);
        QSignalSpy files(&state, &AppState::updateFilesChanged);
        QSignalSpy medical(&state, &AppState::medicalDataInfoChanged);
        state.setSettingTabIndex(1);
        state.setSettingTabIndex(1);
        // The second call sets the value that is already there and must not emit, which leaves the
        // count at one.
        QCOMPARE(tab.count(), 1);
        QCOMPARE(tab.at(0).at(0).toInt(), 1);
        // The outer braces fill two lists: the first stays empty and the second gets one file
        // name.
        state.setUpdateFiles({{}, {"a_20230101T000000.ttl"}});
        QCOMPARE(files.count(), 1);
        // Appending in place notifies nobody; setting the list does.
        state.appendMedicalDataInfo(QVariantMap{{"k", "v"}});
        QCOMPARE(medical.count(), 0);
        QCOMPARE(state.medicalDataInfo().size(), 1);
        // The list holds one entry at this point, so setting an empty one is a real change and has
        // to be announced.
        state.setMedicalDataInfo({});
        QCOMPARE(medical.count(), 1);
        // The profile map is plain.
        state.profData()["name"] = QStringLiteral("Jane");
        // profData() gives access to the stored map itself, so the assignment is seen by the next
        // call. Writing to a key that exists keeps its place, and name is still first.
        QCOMPARE(state.profData().value("name"), QStringLiteral("Jane"));
        QCOMPARE(state.profData().keys().first(), QStringLiteral("name"));
    }

    void activityLogLineAndItsUpdate() {
        // The instant is made from local time and handed over as UTC, while the expected stamp is
        // local again. The line builder has to convert it back, and the test gives the same text
        // in whatever time zone it runs.
        const FixedClock clock(
            QDateTime(QDate(2023, 4, 12), QTime(9, 30, 15), Qt::LocalTime).toUTC());
        const ActivityLogLine entry =
            buildActivityLogLine("Medical", "Appointments", "goto-new-page", clock);
        QCOMPARE(entry.timeStamp, QStringLiteral("20230412T093015"));
        QCOMPARE(entry.line, QStringLiteral("20230412T093015;Medical;Appointments;goto-new-page"));
        const QString update = activityLogInsert(entry.line, entry.timeStamp);
        // The stamp ends the subject IRI, the predicate is the data namespace plus log, and the
        // object is the whole line set in angle brackets inside a string literal.
        QCOMPARE(update, "INSERT DATA {<" + ns::activityLogIdPredicates() + "20230412T093015> <" +
                             ns::dataPredicates() +
                             "log> \"<20230412T093015;Medical;Appointments;goto-new-page>\"};");
        QVERIFY(ns::activityLogIdPredicates().endsWith("/predicates/activityLogid#"));
        // A quote in a caller's text stays inside the literal.
        QVERIFY(activityLogInsert("a\"b\\c", "20230412T093015").contains("\"<a\\\"b\\\\c>\"}"));
    }

    // An empty webId column marks a token that must be refused; the other rows name the WebID that
    // must come back.
    void webIdComesFromTheTokenClaim_data() {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("webId");
        const QString webId = QStringLiteral("http://localhost:3000/jane/profile/card#me");
        // Plain http is accepted here because the host is localhost.
        QTest::newRow("claim") << tokenWithPayload({{"webid", webId}, {"sub", webId}}) << webId;
        // The sub claim holds a usable WebID, but it does not stand in for a webid claim that is
        // absent.
        QTest::newRow("no claim") << tokenWithPayload({{"sub", webId}}) << QString();
        QTest::newRow("claim not a text") << tokenWithPayload({{"webid", 3}}) << QString();
        QTest::newRow("not a WebID")
            << tokenWithPayload({{"webid", "http://localhost:3000/jane/"}}) << QString();
        // The path ends as a WebID should, so the scheme alone is the ground for refusal.
        QTest::newRow("other scheme")
            << tokenWithPayload({{"webid", "file:///jane/profile/card#me"}}) << QString();
        const QString secure = QStringLiteral("https://pod.example/jane/profile/card#me");
        QTest::newRow("https") << tokenWithPayload({{"webid", secure}}) << secure;
        // The token and proof would travel in clear to another host.
        QTest::newRow("plain http to another host")
            << tokenWithPayload({{"webid", "http://pod.example/jane/profile/card#me"}})
            << QString();
        // This text has no dots and so no payload part; the next row has three parts, but its
        // middle one does not decode.
        QTest::newRow("not a JWT") << QStringLiteral("garbage") << QString();
        QTest::newRow("bad Base64") << QStringLiteral("a.%%%.c") << QString();
        QTest::newRow("empty") << QString() << QString();
    }

    void webIdComesFromTheTokenClaim() {
        QFETCH(QString, token);
        QFETCH(QString, webId);
        // Rows that must fail end here, since there is no return value to compare.
        if (webId.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(PodError, webIdFromAccessToken(token));
            return;
        }
        QCOMPARE(webIdFromAccessToken(token), webId);
    }

    // A name passes only as one plain path segment. The rows try separators, double dots and
    // control characters both as they are and percent-encoded, so the check has to hold for the
    // decoded name too.
    void podNamesAreChecked_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("safe");
        QTest::newRow("file") << "a_20230101T000000.ttl" << true;
        QTest::newRow("acl") << ".acl" << true;
        QTest::newRow("encoded blank") << "my%20file.ttl" << true;
        QTest::newRow("slash") << "a/b.ttl" << false;
        QTest::newRow("dot dot") << ".." << false;
        // Two dots in a row are refused anywhere in a name, even where they are not a whole path
        // step.
        QTest::newRow("dot dot inside") << "a..b" << false;
        QTest::newRow("encoded slash") << "a%2Fb" << false;
        QTest::newRow("encoded dots") << "%2E%2E" << false;
        QTest::newRow("control") << "a\nb" << false;
        QTest::newRow("encoded control") << "a%0Ab" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("query") << "a?b" << false;
        QTest::newRow("fragment") << "c#d" << false;
        QTest::newRow("encoded query") << "a%3Fb.ttl" << false;
        QTest::newRow("backslash") << "a\\b" << false;
    }

    void podNamesAreChecked() {
        QFETCH(QString, name);
        // QTEST compares the result with the column named here for the current row.
        QTEST(isSafePodName(name), "safe");
    }

    void containerBodyIsOneTriple() {
        // The empty IRI <> refers to the document itself, so the title applies to whatever address
        // the body is stored under.
        QCOMPARE(dirBody(),
                 QStringLiteral("<> <http://purl.org/dc/terms/title> \"Basic container\" ."));
    }
};

QTEST_GUILESS_MAIN(TestLayoutState)
#include "test_layout_state.moc"
