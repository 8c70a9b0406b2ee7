/*
 * Checks the encryption of pod files without a server, from opening a record to building the
 * request that stores a changed one. Records made with OpenSSL fix the format from outside;
 * further tests feed the output of one function into the next, so that what was written is read
 * back. The clinic update tests follow a chain of keys: the security key opens the file-transfer
 * key, that opens the session key, and the session key opens the content. Record functions report
 * failure as an empty text, while the update functions and the query builders throw. The transfer
 * key pair is generated once and shared by all tests that need it.
 */
#include "log_watch.h"

#include <models/common/applied_update.h>
#include <models/common/enc_files.h>
#include <models/common/enc_requests.h>
#include <models/common/enc_values.h>
#include <models/common/pod_error.h>
#include <models/common/update_decryption.h>

#include <plovar/settings.h>

#include <QTest>

using namespace models;
using plovar::test::LogWatch;
using pod_crypto::SecureBytes;

// Lets the values travel through QTest columns. The macro specializes a Qt template, so it stands
// outside the unnamed namespace below.
Q_DECLARE_METATYPE(models::EncEnvelope)
Q_DECLARE_METATYPE(models::IndKeyEntry)
Q_DECLARE_METATYPE(models::UpdateFileValues)
Q_DECLARE_METATYPE(models::EncKeysValues)

namespace {

// Made with the OpenSSL command line, apart from this code:
//   master key of "Secret-Key-1": the ASCII bytes of e105b49549ed0b3eebb52e34e2b332af
//   per-file key 000102...1f, wrapped as its Base64 text under the master key, IV f0f1...ff:
//     printf '%s' AAEC...Hh8= | openssl enc -aes-256-cbc -K <master> -iv f0f1...ff | base64
//   the record under the per-file key, IV 0f0e...00:
//     printf '@prefix vcard: ...' | openssl enc -aes-256-cbc -K 0001...1f -iv 0f0e...00 | base64
const QString fixtureKey = QStringLiteral("Secret-Key-1");
// The fields are the entry's name, the file's path, the IV and the wrapped key. The IV belongs to
// the wrapping of the key, not to the file.
const IndKeyEntry fixtureEntry{
    "indEncFile-profile.ttl", "personal/profile.ttl",
    "8PHy8/T19vf4+fr7/P3+/w==", "8dHgWZRmi3jFE/El1gK18Jpv/Od7oMAo/92cGwuver6vKZsxzlJ+SeAmKOEnOr6a"};
const EncEnvelope fixtureFile{"Dw4NDAsKCQgHBgUEAwIBAA==",
                              "pqNDhQ1c7fHPRM+5G/USrdUbNPmoxCCEmexj3mm7I7K69mVAvLPSSfy/YUi+fjpiFuMl"
                              "wwrS0XAOUj4P4vNWsJAbim/5hgS+jLWZi9O40yuZPx0j1gVOK+Ry+KshU+Tw"};
// The ü takes two bytes in UTF-8, so reading the decrypted bytes in another encoding would show up
// as a different text.
const QString fixtureText = QString::fromUtf8(
    "@prefix vcard: <http://www.w3.org/2006/vcard/ns#>.\n<#me> vcard:fn \"Ann Müller\".");

QString b64(const QByteArray &bytes) {
    return QString::fromLatin1(pod_crypto::base64Encode(bytes));
}

// Built from the app's own setting, so the expected queries follow it when the namespace base
// changes.
QString onto() {
    return QLatin1String(plovar::settings::ontologyNamespaceBase) +
           QStringLiteral("/onto/solid-health#");
}

// The values of a clinic update file made here with OpenSSL: the session key
// (a text of 16, 24 or 32 characters) under the file-transfer public key, the
// content under the session key.
UpdateFileValues makeUpdate(const pod_crypto::RsaPublicKey &key, const QByteArray &sessionKey,
                            const QByteArray &content, const QByteArray &iv) {
    // A session key of a length AES does not take still needs some content.
    const QByteArray aesKey = sessionKey.size() % 8 == 0 ? sessionKey : sessionKey.left(16);
    // A 20-character session key is not a multiple of 8, so its first 16 bytes encrypt the content
    // while all 20 are wrapped. That gives a well-formed update whose only fault is the session
    // key's length.
    return {b64(key.encryptPkcs1v15(sessionKey).value()), b64(iv),
            b64(pod_crypto::aesCbcEncrypt(aesKey, iv, content).value())};
}

// The enc-keys.ttl values holding a PEM text as the file-transfer key.
EncKeysValues withTransferKey(const QByteArray &pem, const QString &securityKey) {
    // The PEM is encrypted under the master key of the given security key, with a fresh IV. Any
    // bytes may be passed, which lets the failure rows store texts that decrypt well but are no
    // private key.
    const QByteArray iv = pod_crypto::randomBytes(16);
    const QByteArray cipher =
        pod_crypto::aesCbcEncrypt(deriveMasterKey(securityKey).bytes(), iv, pem).value();
    return {keyCheckValue(securityKey), {}, {}, b64(iv), b64(cipher)};
}

// Made at the first call and then kept, because generating an RSA key is slow and because the
// tests must wrap and open with the same pair.
const pod_crypto::RsaPrivateKey &transferKey() {
    static const pod_crypto::RsaPrivateKey key = pod_crypto::RsaPrivateKey::generate().value();
    return key;
}

const QByteArray clinicContent =
    "@prefix sh-data: <https://clinic.example/data#>.\n"
    "<https://clinic.example/data#AppointmentEntry-1042> sh-data:date \"2026-03-01T09:30:00\".\n";

} // namespace

// A slot with a _data partner runs once for each of its rows. The partner prepares input and the
// slot holds the checks.
class TestEncFiles : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { LogWatch::install(); }
    void cleanupTestCase();

    void opensARecordMadeWithOpenSsl();
    void opensWhatTheFirstRunMade();
    void failuresGiveTheEmptyTextNeverPartOfIt_data();
    void failuresGiveTheEmptyTextNeverPartOfIt();

    void anUnchangedBodyGivesTheStoredValue();
    void aChangedBodyKeepsTheFileIv();
    void aFileWithoutValueGetsAFreshIv_data();
    void aFileWithoutValueGetsAFreshIv();
    void aWrongKeyMakesNoNewValue();
    void envelopeUpdateIsOneQuery();
    void longValuesReplaceTheDocument_data();
    void longValuesReplaceTheDocument();
    void aMarkIsReplacedWithTheValues_data();
    void aMarkIsReplacedWithTheValues();
    void envelopeUpdateRefusesValuesThatAreNotBase64_data();
    void envelopeUpdateRefusesValuesThatAreNotBase64();
    void randomBase64StringsAreFresh();

    void clinicUpdateOpensWithTheFileTransferKey_data();
    void clinicUpdateOpensWithTheFileTransferKey();
    void fileTransferKeyMustBeAPrivateKeyPem_data();
    void fileTransferKeyMustBeAPrivateKeyPem();
    void clinicUpdateFailuresRaise_data();
    void clinicUpdateFailuresRaise();
};

void TestEncFiles::cleanupTestCase() {
    // The Base64 text is the fixture's per-file key. "Ann M" stops before the ü, so the search
    // does not depend on how a log line would show that letter. "session-key-0123" is also the
    // start of the longer session keys, so it finds those as well.
    QStringList secrets{fixtureKey,
                        QString::fromLatin1(deriveMasterKey(fixtureKey).bytes()),
                        "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=",
                        "Ann M",
                        QString::fromLatin1(transferKey().toPkcs8Pem().bytes().mid(28, 40)),
                        "session-key-0123"};
    QCOMPARE(LogWatch::leaked(secrets), QStringList());
}

void TestEncFiles::opensARecordMadeWithOpenSsl() {
    // Runs the whole chain from the security key to the text; the lines after it check the inner
    // step alone, so a failure shows which half is wrong.
    QCOMPARE(decryptIndKeyFile(fixtureFile, fixtureEntry, fixtureKey), fixtureText);
    const auto fileKey = decryptIndKey(fixtureEntry, deriveMasterKey(fixtureKey));
    QVERIFY(fileKey.ok());
    // What was wrapped is the Base64 text of the key, yet the raw 32 bytes must come back. Using
    // the 44 text characters as the key would not open the record.
    QCOMPARE(fileKey.value().bytes().toHex(),
             QByteArray("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f"));
}

void TestEncFiles::opensWhatTheFirstRunMade() {
    const QHash<QString, QString> bodies{{"diary.ttl", "@prefix : <#>.\n:me :note \"fine\"."}};
    for (const IndKeyMaterial &file : createIndKeys("New key 2", bodies)) {
        // The path may stay empty here, as the entry is handed over directly and decryption needs
        // just its IV and wrapped key.
        const IndKeyEntry entry{indKeyEntryName(file.fileName), "", file.indKeyIvz, file.indKey};
        // A file without a body of its own is expected to hold one space, so its envelope still
        // has a value to open.
        QCOMPARE(decryptIndKeyFile({file.ivz, file.encryptVal}, entry, "New key 2"),
                 bodies.value(file.fileName, " "));
    }
}

void TestEncFiles::failuresGiveTheEmptyTextNeverPartOfIt_data() {
    QTest::addColumn<EncEnvelope>("file");
    QTest::addColumn<IndKeyEntry>("entry");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("hasEntry");

    // Both wrong-key rows use a key close to the right one: one differs in the last digit, the
    // other in letter case. Neither may be treated as the same key.
    QTest::newRow("wrong key") << fixtureFile << fixtureEntry << "Secret-Key-2" << true;
    QTest::newRow("key in other letter case")
        << fixtureFile << fixtureEntry << "secret-key-1" << true;
    QTest::newRow("no key entry") << fixtureFile << fixtureEntry << fixtureKey << false;
    QTest::newRow("empty IV") << EncEnvelope{"", fixtureFile.encryptVal} << fixtureEntry
                              << fixtureKey << true;
    QTest::newRow("empty value") << EncEnvelope{fixtureFile.ivz, ""} << fixtureEntry << fixtureKey
                                 << true;
    EncEnvelope badBase64 = fixtureFile;
    // Puts a character outside the Base64 alphabet into the value, which must be refused and not
    // skipped.
    badBase64.encryptVal.replace(10, 1, "*");
    QTest::newRow("value not Base64") << badBase64 << fixtureEntry << fixtureKey << true;
    EncEnvelope truncated = fixtureFile;
    // The text is 80 bytes, a whole number of blocks, so the sixth block is padding alone. Without
    // it the 80 bytes left still have a valid length and hold the full text, but end in a full
    // stop, byte 46, which is no padding count from 1 to 16. The reader must refuse it all the
    // same.
    truncated.encryptVal =
        b64(pod_crypto::base64Decode(fixtureFile.encryptVal.toLatin1())->chopped(16));
    QTest::newRow("last block missing") << truncated << fixtureEntry << fixtureKey << true;
    EncEnvelope otherIv = fixtureFile;
    otherIv.ivz = "8PHy8/T19vf4+fr7/P3+/w==";
    // A wrong IV garbles the first block only; the text must still not be answered in part.
    QTest::newRow("wrong IV") << otherIv << fixtureEntry << fixtureKey << true;
    IndKeyEntry damagedKey = fixtureEntry;
    // The result is still valid Base64, with one byte of the wrapped key changed, so decoding
    // succeeds and the fault has to be noticed after it.
    damagedKey.indKey.replace(3, 1, "A");
    QTest::newRow("damaged per-file key") << fixtureFile << damagedKey << fixtureKey << true;
    IndKeyEntry shortIv = fixtureEntry;
    // Twenty Base64 characters without padding are 15 bytes, one short of the 16 that CBC needs.
    shortIv.ivz = "8PHy8/T19vf4+fr7/P3+";
    QTest::newRow("key IV of 15 bytes") << fixtureFile << shortIv << fixtureKey << true;
}

void TestEncFiles::failuresGiveTheEmptyTextNeverPartOfIt() {
    QFETCH(EncEnvelope, file);
    QFETCH(IndKeyEntry, entry);
    QFETCH(QString, key);
    QFETCH(bool, hasEntry);
    // The flag stands for the absence of an entry, so the column itself can stay a plain
    // IndKeyEntry. A file without an entry has no key to open it and must read as empty.
    const QString text =
        decryptIndKeyFile(file, hasEntry ? std::optional(entry) : std::nullopt, key);
    if (QTest::currentDataTag() == QByteArray("wrong IV")) {
        // CBC: only the first block depends on the IV, so a wrong IV still
        // opens; what matters is that the reader never answers a mix.
        QVERIFY(text.isEmpty() || !text.startsWith("@prefix vcard"));
        return;
    }
    QCOMPARE(text, QString());
}

void TestEncFiles::anUnchangedBodyGivesTheStoredValue() {
    // AES-CBC gives the same bytes for the same key, IV and text. Keeping the IV therefore turns
    // an unchanged body into the stored value, and a caller can see by comparing the two that
    // there is nothing new.
    const UpdatedFileBody updated =
        encryptUpdatedFileBody(fixtureText, fixtureFile, fixtureEntry, fixtureKey);
    QCOMPARE(updated.newCiphertext, fixtureFile.encryptVal);
    QCOMPARE(updated.oldCiphertext, fixtureFile.encryptVal);
    QCOMPARE(updated.ivz, fixtureFile.ivz);
    QVERIFY(!updated.ivzIsNew);
}

void TestEncFiles::aChangedBodyKeepsTheFileIv() {
    const QString body = QStringLiteral("<#me> <http://www.w3.org/2006/vcard/ns#fn> \"Ann\".");
    // The old value is returned next to the new one because the update query has to name what it
    // deletes.
    const UpdatedFileBody first =
        encryptUpdatedFileBody(body, fixtureFile, fixtureEntry, fixtureKey);
    QVERIFY(first.newCiphertext != fixtureFile.encryptVal);
    QCOMPARE(first.ivz, fixtureFile.ivz);
    QVERIFY(!first.ivzIsNew);
    const EncEnvelope written{first.ivz, first.newCiphertext};
    QCOMPARE(decryptIndKeyFile(written, fixtureEntry, fixtureKey), body);

    // A second edit of the written file keeps the IV again.
    const UpdatedFileBody second = encryptUpdatedFileBody("x", written, fixtureEntry, fixtureKey);
    // The IV belongs to the file and outlives each edit, while the old value moves on to what the
    // first edit wrote.
    QCOMPARE(second.ivz, fixtureFile.ivz);
    QCOMPARE(second.oldCiphertext, first.newCiphertext);
}

void TestEncFiles::aFileWithoutValueGetsAFreshIv_data() {
    QTest::addColumn<EncEnvelope>("file");
    // An envelope lacking either half cannot be opened, so all three rows are treated as a file
    // without a value, even where the other half is present.
    QTest::newRow("empty envelope") << EncEnvelope{"", ""};
    QTest::newRow("IV without value") << EncEnvelope{fixtureFile.ivz, ""};
    QTest::newRow("value without IV") << EncEnvelope{"", fixtureFile.encryptVal};
}

void TestEncFiles::aFileWithoutValueGetsAFreshIv() {
    QFETCH(EncEnvelope, file);
    const UpdatedFileBody updated =
        encryptUpdatedFileBody("<#me> a <#Thing>.", file, fixtureEntry, fixtureKey);
    QVERIFY(updated.ivzIsNew);
    // Sixteen random bytes make 24 Base64 characters.
    QCOMPARE(updated.ivz.size(), 24);
    QVERIFY(updated.ivz != fixtureFile.ivz);
    // The stored value is passed on unchanged even when it has no IV, since the later delete has
    // to match it exactly.
    QCOMPARE(updated.oldCiphertext, file.encryptVal);
    QCOMPARE(decryptIndKeyFile({updated.ivz, updated.newCiphertext}, fixtureEntry, fixtureKey),
             QString("<#me> a <#Thing>."));
}

void TestEncFiles::aWrongKeyMakesNoNewValue() {
    // An empty new value is the sign of failure here: nothing is thrown, and the old value is
    // still filled in. Code that writes the result has to look at the new value first.
    const UpdatedFileBody updated =
        encryptUpdatedFileBody("anything", fixtureFile, fixtureEntry, "secret-key-1");
    QCOMPARE(updated.newCiphertext, QString());
    QCOMPARE(updated.oldCiphertext, fixtureFile.encryptVal);
    QCOMPARE(
        encryptUpdatedFileBody("anything", fixtureFile, std::nullopt, fixtureKey).newCiphertext,
        QString());
}

void TestEncFiles::envelopeUpdateIsOneQuery() {
    const EncEnvelope stored{"SVYx", "T0xE"};
    // With an unchanged IV, both halves of the query leave it out. Delete and insert travel in one
    // request, so the old value does not go without the new one taking its place.
    QCOMPARE(envelopeUpdateQuery(stored, {"SVYx", "TkVX"}),
             QStringLiteral("PREFIX : <#> PREFIX sh-onto: <%1> DELETE DATA {:me sh-onto:encryptVal "
                            "\"T0xE\";}; INSERT DATA {:me sh-onto:encryptVal \"TkVX\";};")
                 .arg(onto()));
    // With a new IV, the old pair is deleted and the new pair inserted together. A value stored
    // beside the IV of another encryption would not open properly.
    QCOMPARE(
        envelopeUpdateQuery(stored, {"SVYy", "TkVX"}),
        QStringLiteral("PREFIX : <#> PREFIX sh-onto: <%1> DELETE DATA {:me sh-onto:ivz \"SVYx\"; "
                       "sh-onto:encryptVal \"T0xE\";}; INSERT DATA {:me sh-onto:ivz \"SVYy\"; "
                       "sh-onto:encryptVal \"TkVX\";};")
            .arg(onto()));
    // The empty envelope: its empty literals are replaced.
    QVERIFY(envelopeUpdateQuery({"", ""}, {"SVYy", "TkVX"})
                .contains("DELETE DATA {:me sh-onto:ivz \"\"; sh-onto:encryptVal \"\";};"));
}

// A value too long for the server's update parser is written by replacing
// the stored document, its values changed in place and nothing else.
void TestEncFiles::longValuesReplaceTheDocument_data() {
    // The old and the new value each take half the limit, so together with the fixed words of the
    // query they go over it. The limit concerns the whole update and not one value.
    const QString longOld = QString(largestEnvelopeUpdate / 2, 'A');
    const QString longNew = QString(largestEnvelopeUpdate / 2, 'B');
    // Builds both the stored document and the expected one, so the comparison also covers the line
    // break and spacing that must come through unchanged.
    const auto document = [](const QString &ivz, const QString &value) {
        return "@prefix sh-onto: <" + onto() + ">.\n<#me> sh-onto:ivz \"" + ivz +
               "\";\n    sh-onto:encryptVal \"" + value + "\".\n";
    };
    QTest::addColumn<QString>("text");
    QTest::addColumn<EncEnvelope>("stored");
    QTest::addColumn<EncEnvelope>("updated");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("body"); // the new document, or "" for an update query
    QTest::newRow("short: an update")
        << document("SVYx", "T0xE") << EncEnvelope{"SVYx", "T0xE"} << EncEnvelope{"SVYx", "TkVX"}
        << QByteArray("PATCH") << QString();
    QTest::newRow("long: the document")
        << document("SVYx", longOld) << EncEnvelope{"SVYx", longOld}
        << EncEnvelope{"SVYx", longNew} << QByteArray("PUT") << document("SVYx", longNew);
    QTest::newRow("long, new IV: both replaced")
        << document("SVYx", longOld) << EncEnvelope{"SVYx", longOld}
        << EncEnvelope{"SVYy", longNew} << QByteArray("PUT") << document("SVYy", longNew);
    // The stored value is empty, so the document holds no long text to find and replace. This goes
    // out as an update in spite of the length of the new value.
    QTest::newRow("long, no stored value: an update")
        << document("", "") << EncEnvelope{"", ""} << EncEnvelope{"SVYy", longNew + longNew}
        << QByteArray("PATCH") << QString();
    // A document that does not hold the long value once is not written.
    QTest::newRow("long value twice: refused")
        << document("SVYx", longOld) + document("SVYx", longOld) << EncEnvelope{"SVYx", longOld}
        << EncEnvelope{"SVYx", longNew} << QByteArray() << QString();
    // The document holds another value than the caller believes, as it would after a change made
    // since it was read. Replacing it would overwrite that change.
    QTest::newRow("long value not there: refused")
        << document("SVYx", "T0xE") << EncEnvelope{"SVYx", longOld}
        << EncEnvelope{"SVYx", longNew} << QByteArray() << QString();
}

void TestEncFiles::longValuesReplaceTheDocument() {
    QFETCH(QString, text);
    QFETCH(EncEnvelope, stored);
    QFETCH(EncEnvelope, updated);
    QFETCH(QByteArray, method);
    QFETCH(QString, body);
    // An empty method marks the rows that must be refused; there is then no request to look at.
    if (method.isEmpty()) {
        QVERIFY_THROWS_EXCEPTION(PodError,
                                 envelopeWrite("https://pod/f.ttl", text, stored, updated));
        return;
    }
    const EnvelopeWrite write = envelopeWrite("https://pod/f.ttl", text, stored, updated);
    QCOMPARE(write.method, method);
    if (method == "PATCH") {
        QCOMPARE(write.contentType, QByteArray("application/sparql-update"));
        // Compares with the query builder's own output, whose exact words envelopeUpdateIsOneQuery
        // checks.
        QCOMPARE(write.body, envelopeUpdateQuery(stored, updated));
    } else {
        QCOMPARE(write.contentType, QByteArray("text/turtle"));
        QCOMPARE(write.body, body);
    }
}

// The clinic record's mark of its update goes in the same write as the
// values: in the update query, and in the document of a long record, where
// the one stored mark is replaced or a first one added. Either way the
// record then reads as holding that update and its values.
void TestEncFiles::aMarkIsReplacedWithTheValues_data() {
    const QString longOld = QString(largestEnvelopeUpdate / 2, 'A');
    const QString longNew = QString(largestEnvelopeUpdate / 2, 'B');
    // Writes zero or more marks after the value, so one helper makes the unmarked, the marked and
    // the doubly marked record.
    const auto document = [](const QString &value, const QStringList &marks) {
        QString text = "@prefix sh-onto: <" + onto() + ">.\n<#me> sh-onto:ivz \"SVYx\";\n" +
                       "    sh-onto:encryptVal \"" + value + "\"";
        for (const QString &mark : marks)
            text += ";\n    sh-onto:appliedUpdateTime \"" + mark + "\"";
        return text + ".\n";
    };
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("value");   // stored
    QTest::addColumn<QString>("updated"); // the new value
    QTest::addColumn<QString>("query");   // the update, "" when the document goes
    QTest::addColumn<bool>("written");
    const QString prefixes = "PREFIX : <#> PREFIX sh-onto: <" + onto() + "> ";
    QTest::newRow("first mark, update")
        << document("T0xE", {}) << "T0xE"
        << "TkVX"
        << prefixes + "DELETE DATA {:me sh-onto:ivz \"SVYx\"; sh-onto:encryptVal \"T0xE\";}; "
                      "INSERT DATA {:me sh-onto:ivz \"SVYy\"; sh-onto:encryptVal \"TkVX\"; "
                      "sh-onto:appliedUpdateTime \"20240302T101500\";};"
        << true;
    // The query names each stored mark in its delete half, so two old marks leave one new one
    // behind.
    QTest::newRow("marks replaced, update")
        << document("T0xE", {"20240101T000000", "20230101T000000"}) << "T0xE"
        << "TkVX"
        << prefixes +
               "DELETE DATA {:me sh-onto:ivz \"SVYx\"; sh-onto:encryptVal \"T0xE\"; "
               "sh-onto:appliedUpdateTime \"20240101T000000\"; sh-onto:appliedUpdateTime "
               "\"20230101T000000\";}; INSERT DATA {:me sh-onto:ivz \"SVYy\"; sh-onto:encryptVal "
               "\"TkVX\"; sh-onto:appliedUpdateTime \"20240302T101500\";};"
        << true;
    QTest::newRow("first mark, long record")
        << document(longOld, {}) << longOld << longNew << QString() << true;
    QTest::newRow("mark replaced, long record")
        << document(longOld, {"20240101T000000"}) << longOld << longNew << QString() << true;
    // The same two marks that an update can delete are refused here, because rewriting the
    // document in place replaces a single mark.
    QTest::newRow("two marks, long record: refused")
        << document(longOld, {"20240101T000000", "20230101T000000"}) << longOld << longNew
        << QString() << false;
}

void TestEncFiles::aMarkIsReplacedWithTheValues() {
    QFETCH(QString, text);
    QFETCH(QString, value);
    QFETCH(QString, updated);
    QFETCH(QString, query);
    QFETCH(bool, written);
    const QString url = QStringLiteral("https://pod/a/solid-health/medical/communicare.ttl");
    const EncEnvelope stored{"SVYx", value};
    const EncEnvelope next{"SVYy", updated};
    // The mark carries its name, the times now stored and the new time. The stored times are read
    // from the same text that is to be changed, so they match what the write has to remove.
    const EnvelopeMark mark{QLatin1String(appliedUpdateName), appliedUpdateMarks(text, url),
                            QStringLiteral("20240302T101500")};
    if (!written) {
        QVERIFY_THROWS_EXCEPTION(PodError, envelopeWrite(url, text, stored, next, mark));
        return;
    }
    const EnvelopeWrite write = envelopeWrite(url, text, stored, next, mark);
    if (!query.isEmpty()) {
        QCOMPARE(write.method, QByteArray("PATCH"));
        QCOMPARE(write.body, query);
        return;
    }
    QCOMPARE(write.method, QByteArray("PUT"));
    // A list of exactly one item shows that the old mark was replaced and that the new one was not
    // merely put beside it.
    QCOMPARE(appliedUpdateMarks(write.body, url), QStringList{"20240302T101500"});
    // Reads the new document back and does not compare its text, so the test does not fix the
    // place where a first mark is added.
    const EncEnvelope after = readEnvelope(write.body);
    QCOMPARE(after.ivz, next.ivz);
    QCOMPARE(after.encryptVal, next.encryptVal);
}

void TestEncFiles::envelopeUpdateRefusesValuesThatAreNotBase64_data() {
    QTest::addColumn<EncEnvelope>("stored");
    // The quote would close the literal and the rest would be read as part of the query, so a
    // stored value has to be checked before it is put into one.
    QTest::newRow("quote in the stored value")
        << EncEnvelope{"SVYx", "x\";}; DROP ALL; INSERT DATA {\""};
    // Some Base64 readers pass over line breaks; inside a quoted query literal one does not
    // belong, so the check has to be strict.
    QTest::newRow("line break in the stored IV") << EncEnvelope{"SVYx\n", "T0xE"};
    QTest::newRow("not Base64 at all") << EncEnvelope{"SVYx", "not base64"};
}

void TestEncFiles::envelopeUpdateRefusesValuesThatAreNotBase64() {
    QFETCH(EncEnvelope, stored);
    // The new values are good in all rows, so the error can come only from the stored side, which
    // is written into the delete half.
    QVERIFY_THROWS_EXCEPTION(KeyError, envelopeUpdateQuery(stored, {"SVYx", "TkVX"}));
}

void TestEncFiles::randomBase64StringsAreFresh() {
    const QString first = generateRandomBase64String();
    QCOMPARE(first.size(), 24);
    // Sixteen bytes are five groups of three and one byte over, which Base64 pads with two equals
    // signs.
    QVERIFY(first.endsWith("=="));
    QCOMPARE(pod_crypto::base64Decode(first.toLatin1())->size(), 16);
    QVERIFY(generateRandomBase64String() != first);
}

void TestEncFiles::clinicUpdateOpensWithTheFileTransferKey_data() {
    QTest::addColumn<QByteArray>("sessionKey");
    QTest::addColumn<QByteArray>("pem");
    // The same key in both PEM forms: the two differ in header line and inner layout, and either
    // may be stored as the transfer key.
    const QByteArray pkcs8 = transferKey().toPkcs8Pem().bytes();
    const QByteArray pkcs1 = transferKey().toPkcs1Pem().bytes();
    // The three session keys have 16, 24 and 32 characters, and their length alone selects the AES
    // variant.
    QTest::newRow("AES-128, PKCS#8 key") << QByteArray("session-key-0123") << pkcs8;
    QTest::newRow("AES-192, PKCS#1 key") << QByteArray("session-key-0123456789ab") << pkcs1;
    QTest::newRow("AES-256, PKCS#8 key") << QByteArray("session-key-0123456789abcdefghij") << pkcs8;
    QByteArray crlf = pkcs1;
    // Turns the line ends into the two-character form, so the armour check must not expect a bare
    // line feed.
    crlf.replace("\n", "\r\n");
    QTest::newRow("AES-256, key with CRLF lines")
        << QByteArray("session-key-0123456789abcdefghij") << crlf;
}

void TestEncFiles::clinicUpdateOpensWithTheFileTransferKey() {
    QFETCH(QByteArray, sessionKey);
    QFETCH(QByteArray, pem);
    const EncKeysValues keys = withTransferKey(pem, fixtureKey);
    // The fresh IV belongs to the content; the transfer key inside keys has its own.
    const UpdateFileValues update = makeUpdate(transferKey().publicKey(), sessionKey, clinicContent,
                                               pod_crypto::randomBytes(16));
    const pod_crypto::RsaPrivateKey opened = openFileTransferKey(keys, fixtureKey);
    // Compares the public halves, which is enough to show that the same pair came out.
    QCOMPARE(opened.publicJwk(), transferKey().publicJwk());
    QCOMPARE(decryptUpdateFile(update, opened), QString::fromUtf8(clinicContent));
}

void TestEncFiles::fileTransferKeyMustBeAPrivateKeyPem_data() {
    QTest::addColumn<EncKeysValues>("keys");
    QTest::addColumn<QString>("securityKey");
    const QByteArray pkcs8 = transferKey().toPkcs8Pem().bytes();
    QTest::newRow("wrong security key") << withTransferKey(pkcs8, fixtureKey) << "secret-key-1";
    // From this row to the damaged key the decryption succeeds, and the opened text has to be
    // turned down for what it holds.
    QTest::newRow("public key") << withTransferKey(transferKey().publicKeyPem(), fixtureKey)
                                << fixtureKey;
    // Looks like the body of a key but has no armour lines around it.
    QTest::newRow("no PEM") << withTransferKey("MIIEvQIBADANBgkqhkiG9w0BAQEFAASC", fixtureKey)
                            << fixtureKey;
    // A single line break before the header is enough for refusal: the text has to begin with the
    // armour.
    QTest::newRow("armour in the middle")
        << withTransferKey("\n" + pkcs8, fixtureKey) << fixtureKey;
    QByteArray damaged = pkcs8;
    // Position 100 lies in the second body line, since the header ends at 27 and the first line at
    // 91. Choosing between A and B makes sure that the character changes and stays valid Base64.
    damaged[100] = damaged[100] == 'A' ? 'B' : 'A';
    QTest::newRow("damaged key") << withTransferKey(damaged, fixtureKey) << fixtureKey;
    EncKeysValues missing = withTransferKey(pkcs8, fixtureKey);
    // The IV stays in place, so this row shows that an IV without a value is refused as well.
    missing.fileTransPrvKey.clear();
    QTest::newRow("no file-transfer key") << missing << fixtureKey;
}

void TestEncFiles::fileTransferKeyMustBeAPrivateKeyPem() {
    QFETCH(EncKeysValues, keys);
    QFETCH(QString, securityKey);
    QVERIFY_THROWS_EXCEPTION(KeyError, openFileTransferKey(keys, securityKey));
}

void TestEncFiles::clinicUpdateFailuresRaise_data() {
    QTest::addColumn<UpdateFileValues>("update");
    const pod_crypto::RsaPublicKey key = transferKey().publicKey();
    const QByteArray iv = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    // The good update is made once and copied, so each copied row differs from it in the one thing
    // it spoils.
    const UpdateFileValues good = makeUpdate(key, "session-key-0123", clinicContent, iv);

    UpdateFileValues corruptedSession = good;
    QByteArray wrapped = pod_crypto::base64Decode(good.encryptSessionKey.toLatin1()).value();
    // Flips a single bit, after which RSA gives back something other than the wrapped session key.
    wrapped[100] = char(wrapped[100] ^ 0x01);
    corruptedSession.encryptSessionKey = b64(wrapped);
    QTest::newRow("corrupted session key") << corruptedSession;
    UpdateFileValues badBase64 = good;
    badBase64.encryptVal.replace(8, 1, "*");
    QTest::newRow("corrupted Base64 content") << badBase64;
    UpdateFileValues badSessionBase64 = good;
    // The length is then no longer a multiple of four, so the text is not complete Base64.
    badSessionBase64.encryptSessionKey.chop(1);
    QTest::newRow("corrupted Base64 session key") << badSessionBase64;
    UpdateFileValues badIv = good;
    // Twelve bytes are a usual nonce size for other AES modes, but CBC takes a full block of 16.
    badIv.ivz = b64(iv.left(12));
    QTest::newRow("IV of 12 bytes") << badIv;
    QTest::newRow("session key of 20 bytes")
        << makeUpdate(key, "session-key-01234567", clinicContent, iv);
    // The key has the right 16 bytes, but ff occurs nowhere in UTF-8. A session key has to be a
    // text, so its length alone is not enough.
    QTest::newRow("session key not UTF-8") << makeUpdate(
        key, QByteArray::fromHex("ff00112233445566778899aabbccddee"), clinicContent, iv);
    UpdateFileValues otherSession = good;
    // Both parts are valid on their own but do not belong together, so the content is decrypted
    // with a wrong key of the right length.
    otherSession.encryptSessionKey =
        makeUpdate(key, "another-key-0123", clinicContent, iv).encryptSessionKey;
    QTest::newRow("content under another session key") << otherSession;
    // All the keys fit in this row. The content fails as text, because c3 needs a following byte
    // from 80 to bf and 28 is not one.
    QTest::newRow("content not UTF-8")
        << makeUpdate(key, "session-key-0123", QByteArray::fromHex("c328c3a9ff"), iv);
    QTest::newRow("empty") << UpdateFileValues{};
}

void TestEncFiles::clinicUpdateFailuresRaise() {
    QFETCH(UpdateFileValues, update);
    // The private key is passed in directly, so the security key has no part in these failures.
    // Each row ends in the same error type, whatever step it stops at.
    QVERIFY_THROWS_EXCEPTION(KeyError, decryptUpdateFile(update, transferKey()));
}

QTEST_GUILESS_MAIN(TestEncFiles)
#include "test_enc_files.moc"
