// A clinic update applied to the clinic record against the real Solid server:
// what the record holds afterwards, and that every failure leaves the pod's
// files as they were.
#include "clinic_update.h"
#include "log_watch.h"
#include "pod_fixture.h"

#include <models/common/enc_requests.h>
#include <models/common/enc_values.h>
#include <models/common/update_apply.h>
#include <models/common/update_requests.h>

#include <QScopeGuard>
#include <QTest>

using namespace models;
using namespace plovar::test;

namespace {

// The two keys have the same length and the same characters, with only the last two digits
// swapped, so a refusal of the second one cannot come from a length or format check.
const QString securityKey = QStringLiteral("Red-Gum-Creek-71");
const QString wrongKey = QStringLiteral("Red-Gum-Creek-17");
const QString recordPath = SeededPod::pathOf(QStringLiteral("communicare.ttl"));

// The location is what sets one test's record apart from another's; the medication stays the same,
// so one search of the log covers all of these contents. The location goes into the Turtle literal
// unescaped, so it must not hold a quote or a backslash.
QString clinicContent(const QString &location) {
    return QStringLiteral("@prefix sh-data: <https://clinic.example/data#>.\n"
                          "@prefix med: <https://clinic.example/medical#>.\n"
                          "sh-data:AppointmentEntry-9 med:location \"%1\"; med:dateTime "
                          "\"2026-05-04T10:00:00\".\n"
                          "sh-data:MedicationEntry-3 med:medication \"Amlodipine\".\n")
        .arg(location);
}

// Nothing is put between the two parts, so the folder path has to end in its own slash.
QString updatePath(const QString &name) {
    return layout::updatesFolderPath() + name;
}

} // namespace

// All tests work on one account and one clinic record, and Qt Test runs the slots in the order
// they are declared. What one test stores is what the next one finds, so each takes its baseline
// from the server instead of assuming the seeded content.
class TestUpdateApply : public QObject {
    Q_OBJECT

    PodOwner owner;
    SeededPod pod;

    // The key comes from the seeding and not from the key file on the pod, so record() still works
    // while a test has taken the record's entry out of that file. The reference points into
    // pod.material and holds only until pod is assigned again.
    const pod_crypto::SecureBytes &recordKey() const {
        for (const IndKeyMaterial &m : pod.material) {
            if (m.fileName == QLatin1String("communicare.ttl"))
                return m.fileKey;
        }
        qFatal("no key for the clinic record");
    }
    // The clinic record as it opens with its per-file key ("<...>" when it does not).
    QString record() const {
        // Each call reads the file from the pod afresh, so the result shows what is stored now and
        // not what an apply reported.
        const pod_crypto::Result<QString> text =
            decryptEncValue(readEnvelope(owner.read(recordPath)), recordKey());
        return text ? text.value() : QStringLiteral("<does not open>");
    }
    // The test plays the clinic: it needs only the public half of the pod's transfer key. The
    // session key is a parameter because its length selects the AES variant.
    QString putUpdate(const QString &name, const QByteArray &sessionKey, const QString &content) {
        return owner.put(updatePath(name), clinicUpdateFileText(pod.transferKey->publicKey(),
                                                                sessionKey, content.toUtf8()));
    }
    // A test can pass a transport that changes one request and hands the others to sendRequest, so
    // the rest of the apply still runs against the real server.
    QFuture<QString> apply(const QString &name, const QString &key,
                           const HttpTransport &transport = sendRequest) {
        return applyClinicUpdate(owner.auth, owner.webId(), owner.url(updatePath(name)), key,
                                 transport);
    }
    // Every file an apply reads or writes, byte for byte.
    QStringList snapshot(const QString &updateName) const {
        // The raw text is compared because every successful write takes a new IV: a rewrite with
        // the same content would decrypt alike but still show up here.
        return {owner.read(recordPath), owner.read(layout::indKeysPath()),
                owner.read(layout::encKeysPath()), owner.read(updatePath(updateName))};
    }

private slots:
    void initTestCase() {
        // The log is watched before the login and the seeding, so the check in cleanupTestCase
        // covers their messages too.
        LogWatch::install();
        QVERIFY(owner.logIn(QStringLiteral("apply")));
        pod = seedPod(owner, securityKey);
    }

    void anUpdateBecomesTheClinicRecord_data() {
        QTest::addColumn<QByteArray>("sessionKey");
        // The length in bytes is what counts: 16, 24 and 32 bytes give 128, 192 and 256 bits. The
        // second text is cut short to come to exactly 24.
        QTest::newRow("AES-128") << QByteArray("sixteen-byte-key");
        QTest::newRow("AES-192") << QByteArray("a-key-of-twenty-four-byt");
        QTest::newRow("AES-256") << QByteArray("a-session-key-of-thirty-two-byte");
    }
    void anUpdateBecomesTheClinicRecord() {
        QFETCH(QByteArray, sessionKey);
        const QString name = QStringLiteral("medical_20240302T101500.ttl");
        // The row's name serves as the location, for example "AES-192", so a record left by the
        // row before cannot pass for this one.
        const QString content = clinicContent(QString::fromLatin1(QTest::currentDataTag()));
        QCOMPARE(putUpdate(name, sessionKey, content), QStringLiteral("ok"));
        const QString update = owner.read(updatePath(name));
        const EncEnvelope before = readEnvelope(owner.read(recordPath));

        QCOMPARE(valueOf(apply(name, securityKey)), content);
        const QString stored = owner.read(recordPath);
        const EncEnvelope after = readEnvelope(stored);
        // The record keeps its per-file key, as record() below opens it with the seeded one. A
        // repeated IV under that same key could reveal how the old and new contents relate.
        QVERIFY(after.ivz != before.ivz);
        // One of each means the new values replaced the old ones; a patch that inserted without
        // deleting would leave two.
        QCOMPARE(stored.count(QLatin1String("encryptVal")), 1);
        QCOMPARE(stored.count(QLatin1String("ivz")), 1);
        QCOMPARE(record(), content);
        // The update file is for the caller to remove.
        QCOMPARE(owner.read(updatePath(name)), update);

        // The same update again: the same record under a new IV.
        QCOMPARE(valueOf(apply(name, securityKey)), content);
        // The content is the same both times, so only the IV can show that a second write took
        // place.
        QVERIFY(readEnvelope(owner.read(recordPath)).ivz != after.ivz);
        QCOMPARE(record(), content);
    }

    void aFailedApplyLeavesThePodAsItWas_data() {
        QTest::addColumn<QString>("update"); // the content, "" for no update file
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("withoutKeyEntry");
        QTest::addColumn<int>("refusal"); // the PATCH's status, 0 when the server answers
        QTest::addColumn<QString>("failure");
        const QString good = clinicContent(QStringLiteral("Room 5"));
        QTest::newRow("wrong security key")
            << good << wrongKey << false << 0 << "KeyError:The security key does not open";
        // This update decrypts properly and fails on its content alone. Nothing follows the colon,
        // so only the type of the failure is checked.
        QTest::newRow("update not Turtle") << QStringLiteral("appointment at 10, room 5")
                                           << securityKey << false << 0 << "ReaderError:";
        // Removed since it was listed: it is gone, and says so.
        QTest::newRow("update file missing")
            << QString() << securityKey << false << 0
            << QStringLiteral("UpdateFileGone:") + message::updateFileGone;
        QTest::newRow("no per-file key entry")
            << good << securityKey << true << 0
            << QStringLiteral("PodError:") + message::noIndividualKey;
        QTest::newRow("write refused") << good << securityKey << false << 403
                                       << QStringLiteral("PodError:") + message::writeFailed;
        // A 500 leaves it open: read back and not there, the record's version
        // is made stale, so the update is not applied and can no longer be.
        QTest::newRow("write failed") << good << securityKey << false << 500
                                      << QStringLiteral("WriteNotStored:") + message::writeNotStored;
    }
    void aFailedApplyLeavesThePodAsItWas() {
        QFETCH(QString, update);
        QFETCH(QString, key);
        QFETCH(bool, withoutKeyEntry);
        QFETCH(int, refusal);
        QFETCH(QString, failure);
        const QString name = QStringLiteral("failed_20240401T080000.ttl");
        // The rows share one file name, so the file put by an earlier row has to go before the
        // missing-file row means anything. The result is not checked, as there may be nothing to
        // remove when the row runs alone.
        if (update.isEmpty())
            owner.remove(updatePath(name));
        else
            QCOMPARE(putUpdate(name, "0123456789abcdef", update), QStringLiteral("ok"));
        const QString keys = owner.read(layout::indKeysPath());
        if (withoutKeyEntry) {
            QList<IndKeyEntry> entries = readIndKeyEntries(keys);
            entries.removeIf([](const IndKeyEntry &e) { return e.name.contains("communicare"); });
            QCOMPARE(owner.put(layout::indKeysPath(), updateIndKeyFileBody(entries)),
                     QStringLiteral("ok"));
        }
        // A failed check returns from the function at once, so the key file is put back by a
        // guard. Without it the later rows and tests would find no key for the record.
        const auto restore = qScopeGuard([&] {
            if (withoutKeyEntry)
                owner.put(layout::indKeysPath(), keys);
        });
        // The baseline is taken after the setup, so it includes the key file without its entry;
        // the guard restores that file only after the comparisons.
        const QString recordBefore = record();
        const QStringList before = snapshot(name);

        QFuture<QString> applied =
            apply(name, key, refusal ? refusingPatches(refusal) : HttpTransport(sendRequest));
        const QString type = failure.section(u':', 0, 0);
        // Everything after the first colon is kept, so a message may hold colons itself.
        // "KeyError:The security key does not open" splits into the type KeyError and the start of
        // the expected message.
        const QString message = failure.section(u':', 1);
        bool typed = false;
        // A type without a branch of its own is checked as PodError, so a row with a new failure
        // type needs a branch here.
        if (type == "KeyError")
            typed = bool(failureAs<KeyError>(applied));
        else if (type == "ReaderError")
            typed = bool(failureAs<ReaderError>(applied));
        else if (type == "WriteNotStored")
            typed = bool(failureAs<WriteNotStored>(applied));
        else if (type == "UpdateFileGone")
            typed = bool(failureAs<UpdateFileGone>(applied));
        else
            typed = bool(failureAs<PodError>(applied));
        QVERIFY(typed);
        QVERIFY2(failureOf(applied).startsWith(message), qPrintable(failureOf(applied)));
        QCOMPARE(snapshot(name), before);
        QCOMPARE(record(), recordBefore);
    }

    void anApplyOvertakenByAnotherWriteConflicts() {
        const QString name = QStringLiteral("late_20240402T080000.ttl");
        QCOMPARE(putUpdate(name, "0123456789abcdef", clinicContent("Room 6")),
                 QStringLiteral("ok"));
        const QString update = owner.read(updatePath(name));
        const QString recordBefore = record();
        // Someone else rewrites the record between the apply's read and its write.
        const QString other = owner.read(recordPath) + QStringLiteral("\n");
        const PodOwner *writer = &owner;
        // Requests pass straight through until the PATCH. That one is held until the other write
        // is done, then sent with the headers prepared before it, so it rests on a version that no
        // longer exists.
        const HttpTransport overtaken = [writer, other](const QByteArray &method, const QUrl &url,
                                                        const HttpHeaders &headers,
                                                        const QByteArray &body,
                                                        Credentials credentials) {
            if (method != "PATCH")
                return sendRequest(method, url, headers, body, credentials);
            return writer->overwrite(recordPath, other)
                .then([=](const QString &) {
                    // The continuation runs after the outer call has returned, so it captures
                    // copies of the request's parts; references would dangle by then.
                    return sendRequest(method, url, headers, body, credentials);
                })
                .unwrap();
        };
        QVERIFY(failureAs<WriteConflict>(apply(name, securityKey, overtaken)));
        // The added newline changes the file but not its encrypted value: the other write must
        // stand byte for byte, and the record must open to the same content as before.
        QCOMPARE(owner.read(recordPath), other);
        QCOMPARE(record(), recordBefore);
        QCOMPARE(owner.read(updatePath(name)), update);
    }

    void aRecordThatDoesNotReadBackFails() {
        const QString name = QStringLiteral("stale_20240403T080000.ttl");
        const QString content = clinicContent(QStringLiteral("Room 7"));
        QCOMPARE(putUpdate(name, "0123456789abcdef", content), QStringLiteral("ok"));
        const QString stale = owner.read(recordPath);
        // After the write, the record reads as it was before it.
        auto written = std::make_shared<bool>(false);
        // The flag is shared through a pointer, so copies of the transport see the same one and
        // the test can read it afterwards.
        const HttpTransport staleRead =
            [written, stale](const QByteArray &method, const QUrl &url, const HttpHeaders &headers,
                             const QByteArray &body, Credentials credentials) {
                if (method == "PATCH")
                    *written = true;
                // Only the clinic record is answered with the old text, and only once a PATCH has
                // been sent; other reads still reach the server.
                if (*written && method == "GET" && url.path().endsWith("communicare.ttl"))
                    return QtFuture::makeReadyFuture(HttpReply{200, stale.toUtf8(), "\"1-x\""});
                return sendRequest(method, url, headers, body, credentials);
            };
        QVERIFY(failureAs<ReaderError>(apply(name, securityKey, staleRead)));
        // This shows that the failure came after the write was sent and not from an earlier step.
        QVERIFY(*written);
        // record() does not use the altered transport, so it sees what the server holds: the write
        // did land, and this failure does not mean that the record is unchanged.
        QCOMPARE(record(), content);
    }

    void cleanupTestCase() {
        // This slot runs once after all tests, so it searches everything they logged. Besides keys
        // and the access token, the list holds pieces of record content, which must stay out of
        // the log as well.
        QStringList secrets{"PRIVATE KEY",
                            securityKey,
                            wrongKey,
                            QString::fromLatin1(deriveMasterKey(securityKey).bytes()),
                            owner.auth.accessToken,
                            "sixteen-byte-key",
                            "0123456789abcdef",
                            "Amlodipine",
                            "Room 5"};
        // The per-file keys are raw bytes, so they are searched for in their Base64 form.
        for (const IndKeyMaterial &m : pod.material)
            secrets << QString::fromLatin1(m.fileKey.bytes().toBase64());
        QCOMPARE(LogWatch::leaked(secrets), QStringList());
    }
};

// The test class is declared in a source file, so the moc output has to be included after it for
// its signals and slots code to be built.
QTEST_MAIN(TestUpdateApply)
#include "test_update_apply.moc"
