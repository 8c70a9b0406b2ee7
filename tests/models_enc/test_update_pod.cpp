// The clinic's update files, the private profile and the observations
// against the real Solid server.
#include "clinic_update.h"
#include "log_watch.h"
#include "pod_fixture.h"

#include <models/common/enc_requests.h>
#include <models/common/key_store.h>
#include <models/common/profile_requests.h>
#include <models/common/update_requests.h>
#include <models/rdf/readers.h>
#include <models/rdf/sparql.h>

#include <rdf_graph/graph.h>

#include <QTest>

using namespace models;
using namespace plovar::test;

namespace {

const QString securityKey = QStringLiteral("Salt-Bush-Dawn-4");
// This key has the same length and shape as the right one, so a failure with it comes from the
// key's value and not from a format check.
const QString wrongKey = QStringLiteral("Salt-Bush-Dusk-4");

// AppointmentEntry-77 is described in two statements with the medication between them, so a reader
// must gather values by subject. One that starts a new entry at each statement would lose the
// status or the first three values.
const QString clinicContent = QStringLiteral(
    "@prefix sh-data: <https://clinic.example/data#>.\n"
    "@prefix med: <https://clinic.example/medical#>.\n"
    "sh-data:AppointmentEntry-77 med:dateTime \"2026-03-01T09:30:00\"; med:location \"Room 2\";\n"
    "    med:provider \"Dr Lee\".\n"
    "sh-data:MedicationEntry-5 med:medication \"Metformin\"; med:dose \"500 mg\".\n"
    "sh-data:AppointmentEntry-77 med:status \"Booked\".\n");

// What clinicContent must read as: entry names and field names without their prefixes, and the
// four fields of the split appointment joined in one entry.
EntryMap appointments() {
    return {{"AppointmentEntry-77",
             {{"dateTime", "2026-03-01T09:30:00"},
              {"location", "Room 2"},
              {"provider", "Dr Lee"},
              {"status", "Booked"}}}};
}
// The medication half of clinicContent, which the reader must tell from the appointment by its
// entry name or its fields.
EntryMap medications() {
    return {{"MedicationEntry-5", {{"medication", "Metformin"}, {"dose", "500 mg"}}}};
}

QString b64(const QByteArray &bytes) {
    return QString::fromLatin1(bytes.toBase64());
}

// The name is appended as it is, so the folder path has to end in its own slash.
QString updatesPath(const QString &name) {
    return layout::updatesFolderPath() + name;
}

// The objects of (subject, predicate) in a stored text.
QStringList objectsIn(const QString &text, const QString &base, const QString &subject,
                      const QString &predicate) {
    // The subject is resolved against the base before it is compared, while the predicate is
    // compared as written, so callers pass both as full addresses. Each matching triple adds one
    // entry, so comparing the result with a one-item list also shows that no older value was left
    // beside the new one.
    rdf::Graph graph;
    graph.parseTurtle(text.toStdString(), base.toStdString());
    QStringList found;
    for (const rdf::Triple &triple : graph.triples()) {
        if (QString::fromStdString(std::string(graph.resolve(triple.sub).value())) == subject &&
            QString::fromStdString(std::string(triple.pre.value())) == predicate)
            found << QString::fromStdString(std::string(triple.obj.value()));
    }
    return found;
}

} // namespace

// Runs the app's requests for one signed-in owner whose pod is filled once, in initTestCase. The
// slots run in the order they are declared and share that pod: the listing tests build on each
// other's files, and the profile tests edit the same stored record. A new slot has to fit into
// that order, and one that removes or spoils a file puts the stored text back at its end.
// cleanupTestCase then searches the log lines of the whole run for the secrets used.
class TestUpdatePod : public QObject {
    Q_OBJECT

private:
    PodOwner owner;
    SeededPod pod;
    MemoryKeyStore store;

    // Gives the decrypted record text itself, for the tests that compare lines or parse the Turtle
    // on their own.
    QString profileRead() {
        return valueOf(readIndEncFile(store, owner.url(SeededPod::pathOf("profile.ttl")),
                                      "profile.ttl", owner.auth, owner.webId(),
                                      SecureKey{securityKey}));
    }
    // Goes through the app's own profile reader, which yields a map. Its keys come from the stored
    // record and differ from the ones used for editing: an edit of "address" is read back here as
    // "Address".
    OrderedMap<QString> profileValues() {
        return valueOf(fetchPrivateProfileData(store, owner.url(SeededPod::pathOf("profile.ttl")),
                                               owner.webId(), owner.auth, "updates",
                                               SecureKey{securityKey}));
    }

private slots:
    void initTestCase() {
        // Comes before the login, so that the lines written while signing in and seeding are kept
        // as well.
        LogWatch::install();
        QVERIFY(owner.logIn(QStringLiteral("updates")));
        // Everything seeded here is locked with securityKey. The returned pod keeps the transfer
        // key and the per-file keys, which later tests use to make clinic files and
        // cleanupTestCase uses as search texts.
        pod = seedPod(owner, securityKey);
    }

    // ---- The listing -------------------------------------------------------------

    void aFolderWithOnlyTheTimeFileListsNothing() {
        // This needs the folder without update files, so it has to stay ahead of the slots that
        // store some.
        QCOMPARE(owner.put(updatesPath("updateTime.ttl"), "<#t> <#at> \"20240101T000000\"."),
                 QStringLiteral("ok"));
        QCOMPARE(valueOf(fetchDataUpdateFiles(owner.auth, owner.webId())),
                 QList<UpdateFileEntry>());
        // A pod without updates is a normal state: the answer is an empty optional and not a
        // failure.
        QCOMPARE(valueOf(fetchLatestApptMedicalData(store, owner.webId(), owner.auth,
                                                    SecureKey{securityKey})),
                 std::optional<ApptMedData>());
    }

    void updateFilesAreListedNewestFirst() {
        const QString text = clinicUpdateFileText(pod.transferKey->publicKey(), "0123456789abcdef",
                                                  clinicContent.toUtf8());
        const QString older = clinicUpdateFileText(pod.transferKey->publicKey(), "fedcba9876543210",
                                                   "<#x> <#y> \"older\".");
        // Name order and time order disagree on purpose: by name the files run a, b, c, by time b
        // (2024), c (December 2023), a (April 2023). A listing sorted by file name would therefore
        // fail. The last two names carry no full time stamp and must be left out.
        for (const auto &[name, body] :
             {std::pair{"a_20230412T093015.ttl", older}, std::pair{"b_20240101T070809.ttl", text},
              std::pair{"c_20231231T235959.ttl", older}, std::pair{"notes.ttl", older},
              std::pair{"d_2023.ttl", older}})
            QCOMPARE(owner.put(updatesPath(name), body), QStringLiteral("ok"));
        // The log keeps growing over the run, so the count is taken first and only lines added by
        // this call are looked at.
        const qsizetype linesBefore = LogWatch::lines().size();
        const QList<UpdateFileEntry> entries =
            valueOf(fetchDataUpdateFiles(owner.auth, owner.webId()));
        // The shown time is cut from the name: 20240101T070809 becomes 2024/01/01 at 07:08:09.
        const QList<UpdateFileEntry> expected{
            {"b_20240101T070809.ttl", "2024/01/01 at 07:08:09", "Communicare"},
            {"c_20231231T235959.ttl", "2023/12/31 at 23:59:59", "Communicare"},
            {"a_20230412T093015.ttl", "2023/04/12 at 09:30:15", "Communicare"},
        };
        QCOMPARE(entries, expected);
        const QStringList logged =
            LogWatch::lines()
                .mid(linesBefore)
                .filter("skipped a file in the updates folder with an unexpected name");
        // Two lines, one for each odd name. The time file stored by the previous test is not among
        // them, so it is passed over without a message.
        QCOMPARE(logged.size(), 2);
        QVERIFY(logged.filter("notes.ttl").size() == 1 && logged.filter("d_2023.ttl").size() == 1);
    }

    void theNewestUpdateGivesTheAppointments() {
        // Relies on the files of the previous test. Only the b file, the newest, holds
        // clinicContent; the others hold a single unrelated triple, so picking a wrong file would
        // show as different appointments.
        const std::optional<ApptMedData> latest = valueOf(
            fetchLatestApptMedicalData(store, owner.webId(), owner.auth, SecureKey{securityKey}));
        QVERIFY(latest);
        QCOMPARE(latest->appointments, appointments());
        QCOMPARE(latest->medications, medications());
        // With a key that opens nothing, the home page gets no appointments.
        QCOMPARE(valueOf(fetchLatestApptMedicalData(store, owner.webId(), owner.auth,
                                                    SecureKey{wrongKey})),
                 std::optional<ApptMedData>());
    }

    // ---- One update file --------------------------------------------------------

    void anUpdateFileOpensIntoAppointmentsAndMedications_data() {
        QTest::addColumn<QByteArray>("sessionKey");
        // The length of the session key decides the AES variant: 16, 24 and 32 bytes stand for
        // AES-128, AES-192 and AES-256.
        QTest::newRow("16 bytes") << QByteArray("k3y-of-16-bytes!");
        QTest::newRow("24 bytes") << QByteArray("a-session-key-of-24-byte");
        QTest::newRow("32 bytes") << QByteArray("a-session-key-of-thirty-two-byte");
    }
    void anUpdateFileOpensIntoAppointmentsAndMedications() {
        QFETCH(QByteArray, sessionKey);
        // The three rows write the same file one after the other, each replacing the last. Its
        // 2022 time is older than that of the b file, so it does not become the newest update.
        const QString path = updatesPath("e_20220101T000000.ttl");
        QCOMPARE(owner.put(path, clinicUpdateFileText(pod.transferKey->publicKey(), sessionKey,
                                                      clinicContent.toUtf8())),
                 QStringLiteral("ok"));
        const ApptMedData data = valueOf(fetchUpdateFileData(
            store, owner.auth, owner.url(path), owner.webId(), SecureKey{securityKey}));
        QCOMPARE(data.appointments, appointments());
        QCOMPARE(data.medications, medications());
    }

    void anUpdateFileThatDoesNotOpenFails_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("error");
        // The rows can use the pod's key because Qt Test calls a data function after initTestCase
        // has run.
        const pod_crypto::RsaPublicKey publicKey = pod.transferKey->publicKey();
        const QString good =
            clinicUpdateFileText(publicKey, "0123456789abcdef", clinicContent.toUtf8());
        // The error column names the stage that must fail: KeyError where a key or an encrypted
        // value does not open, ReaderError where a text is not Turtle.
        QTest::newRow("wrong security key") << good << wrongKey << "KeyError";
        // A session key whose RSA block was changed in transit.
        QByteArray wrapped = publicKey.encryptPkcs1v15("0123456789abcdef").value();
        // The XOR changes this byte whatever its value was, so the block no longer decrypts to the
        // session key the content was encrypted with.
        wrapped[10] = char(wrapped[10] ^ 0x5a);
        QString corruptedKey = good;
        // Swaps the quoted value and leaves the rest of the file alone. In such a replacement text
        // a backslash would be read as a group reference, but Base64 has none.
        corruptedKey.replace(QRegularExpression("encryptSessionKey \"[^\"]*\""),
                             "encryptSessionKey \"" + b64(wrapped) + "\"");
        QTest::newRow("corrupted session key") << corruptedKey << securityKey << "KeyError";
        QString corruptedBase64 = good;
        // The asterisk lies outside the Base64 alphabet, so decoding has to stop here and not skip
        // the character.
        corruptedBase64.replace("upd:encryptVal \"", "upd:encryptVal \"*");
        QTest::newRow("corrupted Base64") << corruptedBase64 << securityKey << "KeyError";
        // All the keys are right in this row, so decryption succeeds and the failure comes from
        // reading the opened text.
        QTest::newRow("content not Turtle")
            << clinicUpdateFileText(publicKey, "0123456789abcdef", "this is not turtle")
            << securityKey << "ReaderError";
        // Here the outer file already fails to parse, before there is a value to decrypt.
        QTest::newRow("file not Turtle") << "not turtle at all" << securityKey << "ReaderError";
    }
    void anUpdateFileThatDoesNotOpenFails() {
        QFETCH(QString, text);
        QFETCH(QString, key);
        QFETCH(QString, error);
        const QString path = updatesPath("f_20220101T000000.ttl");
        QCOMPARE(owner.put(path, text), QStringLiteral("ok"));
        // The lambda lets both branches make the same call while naming a different error type,
        // which cannot be taken from a text column.
        auto call = [&] {
            return fetchUpdateFileData(store, owner.auth, owner.url(path), owner.webId(),
                                       SecureKey{key});
        };
        if (error == "KeyError")
            QVERIFY(failureAs<KeyError>(call()));
        else
            QVERIFY(failureAs<ReaderError>(call()));
    }

    // One that is not there (removed since it was listed) fails as gone.
    void aMissingUpdateFileFails() {
        // No test stores a file of this name. The failure has its own type, so a caller can tell a
        // file that has gone from one that does not open.
        const std::optional<UpdateFileGone> gone = failureAs<UpdateFileGone>(
            fetchUpdateFileData(store, owner.auth, owner.url(updatesPath("g_20220101T000000.ttl")),
                                owner.webId(), SecureKey{securityKey}));
        QVERIFY(gone);
        QCOMPARE(gone->status(), 404);
        QCOMPARE(gone->message(), QLatin1String(message::updateFileGone));
    }

    // ---- The private profile -----------------------------------------------------

    void theProfileReadsAsItsValues() {
        // The stored name is answered under two keys, "fn" and "name", and the edit tests below
        // rely on "name" too.
        const OrderedMap<QString> values = profileValues();
        QCOMPARE(values.value("fn"), QStringLiteral("Ann Example"));
        QCOMPARE(values.value("name"), QStringLiteral("Ann Example"));
        QCOMPARE(values.value("Address"), QStringLiteral("1 Shore Road"));
    }

    void aMissingProfileReadsAsNothingAndMakesNothing() {
        const QString path = SeededPod::pathOf("profile.ttl");
        // This is the encrypted file as stored. Putting the same text back later restores the
        // profile without encrypting it again.
        const QString stored = owner.read(path);
        QCOMPARE(owner.remove(path), QString());
        QCOMPARE(profileValues(), OrderedMap<QString>());
        // An empty read shows that asking for the profile did not create a new, empty one in its
        // place.
        QCOMPARE(owner.read(path), QString());
        QCOMPARE(owner.put(path, stored), QStringLiteral("ok"));
    }

    void aProfileThatCannotBeReadKeepsTheFile() {
        const QString path = SeededPod::pathOf("profile.ttl");
        const QString stored = owner.read(path);
        // A record whose name line the line reader cannot take apart.
        const QString broken = QStringLiteral("@prefix vcard: <http://www.w3.org/2006/vcard/ns#>.\n"
                                              ":me vcard:fn Ann.");
        // The broken record is encrypted in the regular way, so it decrypts without error and the
        // failure lies in reading its lines.
        QCOMPARE(
            valueOf(updatePrivateEncFile(store, broken, owner.auth, owner.webId(), owner.url(path),
                                         "profile.ttl", SecureKey{securityKey})),
            QStringLiteral("ok"));
        const QString envelope = owner.read(path);
        const qsizetype linesBefore = LogWatch::lines().size();
        // The caller sees the same empty map as for an absent profile; the log line checked next
        // is what tells the two apart.
        QCOMPARE(profileValues(), OrderedMap<QString>());
        QCOMPARE(
            LogWatch::lines().mid(linesBefore).filter("the private profile cannot be read").size(),
            1);
        // The file exists, so nothing was made in its place.
        QCOMPARE(owner.read(path), envelope);
        // Gives the slots that follow a readable profile again.
        QCOMPARE(owner.put(path, stored), QStringLiteral("ok"));
    }

    void aProfileEditKeepsEveryOtherStoredValue() {
        // The stored profile holds values the app's profile map lacks.
        const QString body = genPrivateProfileBody({{"name", "Ann Example"},
                                                    {"address", "1 Shore Road"},
                                                    {"state", "Queensland"},
                                                    {"phone", "0400 000 111"},
                                                    {"providepermission", "Yes"},
                                                    {"occupation", "Ranger"}},
                                                   QStringLiteral("http://localhost/"));
        const QString path = SeededPod::pathOf("profile.ttl");
        QCOMPARE(
            valueOf(updatePrivateEncFile(store, body, owner.auth, owner.webId(), owner.url(path),
                                         "profile.ttl", SecureKey{securityKey})),
            QStringLiteral("ok"));
        // The map holds two of the six stored values. If the edit rebuilt the record from this
        // map, state, phone, permission and occupation would be lost.
        OrderedMap<QString> profile{{"name", "Ann Example"}, {"address", "1 Shore Road"}};
        QCOMPARE(valueOf(updatePrivateProfile(store, profile, "address", "2 Reef Street",
                                              owner.auth, owner.webId(), SecureKey{securityKey})),
                 QStringLiteral("ok"));
        // The caller's map is changed along with the pod, so the app can go on showing it without
        // another read.
        QCOMPARE(profile.value("address"), QStringLiteral("2 Reef Street"));
        const OrderedMap<QString> values = profileValues();
        QCOMPARE(values.value("Address"), QStringLiteral("2 Reef Street"));
        QCOMPARE(values.value("State"), QStringLiteral("Queensland"));
        QCOMPARE(values.value("BestContactPhone"), QStringLiteral("0400 000 111"));
        QCOMPARE(values.value("Permission"), QStringLiteral("Yes"));
        QCOMPARE(values.value("Occupation"), QStringLiteral("Ranger"));
        QCOMPARE(values.value("name"), QStringLiteral("Ann Example"));
        // Only the edited line differs from what was stored.
        const QStringList before = body.split('\n');
        const QStringList after = profileRead().split('\n');
        // Equal line counts have to be settled first: the loop below reads both lists at the same
        // index, and a failed QCOMPARE leaves the function.
        QCOMPARE(after.size(), before.size());
        int changed = 0;
        for (qsizetype i = 0; i < before.size(); ++i)
            changed += before.at(i) != after.at(i) ? 1 : 0;
        QCOMPARE(changed, 1);
    }

    void aProfileValueWithTurtleCharactersRoundTrips_data() {
        QTest::addColumn<QString>("value");
        QTest::newRow("quote") << QStringLiteral("The \"Old\" Store");
        QTest::newRow("backslash") << QStringLiteral("C:\\Shared\\Farm");
        QTest::newRow("line break") << QStringLiteral("Unit 4\nBeach Road");
        QTest::newRow("semicolon") << QStringLiteral("Lot 9; Creek Road");
        // Mixes all the cases and adds three quotes in a row, which would close a long Turtle
        // literal if they were not escaped.
        QTest::newRow("all") << QStringLiteral("a \"b\" \\ c;\nd; \"\"\" e");
    }
    void aProfileValueWithTurtleCharactersRoundTrips() {
        QFETCH(QString, value);
        OrderedMap<QString> profile{{"name", "Ann Example"}};
        QCOMPARE(valueOf(updatePrivateProfile(store, profile, "address", value, owner.auth,
                                              owner.webId(), SecureKey{securityKey})),
                 QStringLiteral("ok"));
        QCOMPARE(profileValues().value("Address"), value);
        // The record is still a Turtle document holding the value once.
        const QString text = profileRead();
        // The base address is made up. Finding the subject as that address plus #me shows that the
        // record names it relative to its own document.
        QCOMPARE(objectsIn(text, "https://pod.example/profile.ttl",
                           "https://pod.example/profile.ttl#me",
                           QLatin1String(ns::vcard) + "Address"),
                 QStringList{value});
        // And the next edit over it goes through.
        QCOMPARE(valueOf(updatePrivateProfile(store, profile, "occupation", value, owner.auth,
                                              owner.webId(), SecureKey{securityKey})),
                 QStringLiteral("ok"));
        QCOMPARE(profileValues().value("Occupation"), value);
        QCOMPARE(profileValues().value("Address"), value);
    }

    void aSurveyValueWithTurtleCharactersRoundTrips_data() {
        // Qt Test finds rows by the name of the slot, so this partner is needed although it only
        // passes on the shared list.
        aProfileValueWithTurtleCharactersRoundTrips_data();
    }
    void aSurveyValueWithTurtleCharactersRoundTrips() {
        QFETCH(QString, value);
        const QString url = owner.url(layout::surveyPrivatePath);
        const QString predicate = ns::surveyPredicates() + "tribe";
        // Replaces the whole document with one plain value, so each row starts from the same state
        // and knows the old value to delete.
        QCOMPARE(owner.put(layout::surveyPrivatePath, "<#me> <" + predicate + "> \"first\"."),
                 QStringLiteral("ok"));
        // The proof is made anew inside the lambda, so each request carries its own, for this
        // address and the PATCH method.
        auto patch = [&](const QString &query) {
            return valueOf(
                updateProfile(url, owner.auth.accessToken, owner.proof(url, "PATCH"), query));
        };
        // The new value comes before the old one. The old one has to match what is stored, here
        // "first".
        QCOMPARE(patch(genSparqlQuery("UPDATE", url + "#me", predicate, value, "first")),
                 QStringLiteral("ok"));
        QCOMPARE(objectsIn(owner.read(layout::surveyPrivatePath), url, url + "#me", predicate),
                 QStringList{value});
        // The server rewrote the document; a later update of the value still applies.
        QCOMPARE(patch(genSparqlQuery("UPDATE", url + "#me", predicate, "second", value)),
                 QStringLiteral("ok"));
        QCOMPARE(objectsIn(owner.read(layout::surveyPrivatePath), url, url + "#me", predicate),
                 QStringList{"second"});
    }

    // ---- Observations ------------------------------------------------------------

    void anObservationAddsToTheHistories() {
        const OrderedMap<QString> newValues{{"Height", "171"},
                                            {"Weight", "80"},
                                            {"WaistCircumference", "88"},
                                            {"SmokingStatus", "No"},
                                            {"TimeStamp", "20240202T101010"}};
        const QString path = SeededPod::pathOf("observations.ttl");
        // Decrypts and parses the stored file again at each call, so the two reads show the state
        // before and after the update.
        const auto read = [&] {
            return HealthData(
                       valueOf(readIndEncFile(store, owner.url(path), "observations.ttl",
                                              owner.auth, owner.webId(), SecureKey{securityKey})))
                .getVcardInfo();
        };
        const OrderedMap<QString> history = read();
        QCOMPARE(history.value("Weight"), QStringLiteral("81"));
        QCOMPARE(
            valueOf(updateObservation(store, owner.webId(), owner.auth, {{"name", "Ann Example"}},
                                      newValues, history, SecureKey{securityKey})),
            QStringLiteral("ok"));
        const OrderedMap<QString> after = read();
        // A history is one text joined with commas, oldest first: the stored 81 and the new 80
        // give "81,80". The time stamps grow in the same way, so the same position in two
        // histories belongs to one observation.
        QCOMPARE(after.value("Weight"), QStringLiteral("81,80"));
        QCOMPARE(after.value("Height"), QStringLiteral("170,171"));
        QCOMPARE(after.value("TimeStamp"), QStringLiteral("20240101T101010,20240202T101010"));
        QCOMPARE(after.value("name"), QStringLiteral("Ann Example"));
        // An empty profile map is refused with a message, since the observation record also
        // carries the owner's name.
        QCOMPARE(failureOf(updateObservation(store, owner.webId(), owner.auth, {}, newValues, after,
                                             SecureKey{securityKey})),
                 QStringLiteral("The profile holds no name."));
    }

    void cleanupTestCase() {
        // Besides the keys, the list holds bits of decrypted content, such as the medication and a
        // street name, as those must stay out of the log too.
        QStringList secrets{"PRIVATE KEY",
                            securityKey,
                            wrongKey,
                            QString::fromLatin1(deriveMasterKey(securityKey).bytes()),
                            owner.auth.accessToken,
                            "0123456789abcdef",
                            "fedcba9876543210",
                            "Reef Street",
                            "Queensland",
                            "Metformin",
                            "Room 2"};
        // The PEM header line with its line break takes 28 characters, so this takes 40 characters
        // from the first line of the key body. The check on the key keeps this from reading one
        // that was never set.
        if (pod.transferKey)
            secrets << QString::fromLatin1(pod.transferKey->toPkcs8Pem().bytes().mid(28, 40));
        for (const IndKeyMaterial &m : pod.material)
            secrets << b64(m.fileKey.bytes());
        // A hit is reported by its position in the list, as in "secret 3", so a failing test does
        // not print the secret itself.
        QCOMPARE(LogWatch::leaked(secrets), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestUpdatePod)
#include "test_update_pod.moc"
