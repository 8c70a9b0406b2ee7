#include "key_test_util.h"
#include "log_watch.h"

#include <models/common/key_files.h>
#include <models/main/secure_key.h>

#include <plovar/settings.h>

#include <QTest>

Q_DECLARE_METATYPE(models::IndKeyEntry)
Q_DECLARE_METATYPE(models::EncKeysValues)

using namespace models;
using plovar::test::LogWatch;
using plovar::test::quotedValue;
using pod_crypto::SecureBytes;

namespace {

const QString fileUrl =
    QStringLiteral("https://pod.example/ann/solid-health/encryption/enc-keys.ttl");

QString terms(const char *local) {
    return QLatin1String(plovar::settings::clientNamespaceBase) +
           QStringLiteral("/predicates/terms#") + QLatin1String(local);
}

QString medical(const char *local) {
    return QLatin1String(plovar::settings::clientNamespaceBase) +
           QStringLiteral("/predicates/medical#") + QLatin1String(local);
}

QString healthPrefixes() {
    return QStringLiteral("@prefix : <#>.\n"
                          "@prefix foaf: <http://xmlns.com/foaf/0.1/>.\n"
                          "@prefix terms: <http://purl.org/dc/terms/>.\n"
                          "@prefix sh-data: <%1/data/solid-health#>.\n"
                          "@prefix sh-onto: <%2/onto/solid-health#>.\n")
        .arg(QLatin1String(plovar::settings::clientNamespaceBase),
             QLatin1String(plovar::settings::ontologyNamespaceBase));
}

// The plain bytes of a value under the master key of a security key.
// The plain bytes of a wrapped value. A wrong key is not always refused here:
// about one in 256 garbage blocks ends in valid padding, so tests compare
// what a wrong key gives with the real text instead of expecting nothing.
std::optional<QByteArray> open(const QString &value, const QString &ivz, const QString &key) {
    const auto cipher = pod_crypto::base64Decode(value.toLatin1());
    const auto iv = pod_crypto::base64Decode(ivz.toLatin1());
    if (!cipher || !iv)
        return std::nullopt;
    auto plain = pod_crypto::aesCbcDecrypt(deriveMasterKey(key).bytes(), *iv, *cipher);
    if (!plain)
        return std::nullopt;
    return std::move(plain).value();
}

WrappedValue wrap(const QByteArray &plain, const QString &key) {
    const QByteArray iv = pod_crypto::randomBytes(16);
    const QByteArray cipher =
        pod_crypto::aesCbcEncrypt(deriveMasterKey(key).bytes(), iv, plain).value();
    return {QString::fromLatin1(pod_crypto::base64Encode(cipher)),
            QString::fromLatin1(pod_crypto::base64Encode(iv))};
}

const QByteArray mainPem = "-----BEGIN PRIVATE KEY-----\nMIIEvQIBADANBgkqhkiG9w0BAQEFAASC\n"
                           "-----END PRIVATE KEY-----\n";
const QByteArray transferPem = "-----BEGIN RSA PRIVATE KEY-----\nMIIEowIBAAKCAQEA\n"
                               "-----END RSA PRIVATE KEY-----\n";

// enc-keys.ttl values as the first-run setup makes them for a key.
EncKeysValues storedEncKeys(const QString &key, bool withTransfer) {
    const WrappedValue prv = wrap(mainPem, key);
    EncKeysValues values{keyCheckValue(key), prv.ivz, prv.value, {}, {}};
    if (withTransfer) {
        const WrappedValue transfer = wrap(transferPem, key);
        values.fileTransIvz = transfer.ivz;
        values.fileTransPrvKey = transfer.value;
    }
    return values;
}

QList<IndKeyEntry> entriesOf(const QList<IndKeyMaterial> &material) {
    QList<IndKeyEntry> entries;
    for (const IndKeyMaterial &file : material)
        entries.append({indKeyEntryName(file.fileName), QStringLiteral("path/") + file.fileName,
                        file.indKeyIvz, file.indKey});
    return entries;
}

} // namespace

class TestKeyFiles : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { LogWatch::install(); }
    void cleanupTestCase();

    void masterKeyAndCheckValueFollowTheirRules_data();
    void masterKeyAndCheckValueFollowTheirRules();

    void firstRunEncKeyFileIsWrittenExactly();
    void rewrittenEncKeyFileHasItsOwnOrder();
    void encKeyHashIsReadFromItsLine_data();
    void encKeyHashIsReadFromItsLine();
    void malformedEncKeyLinesRaise_data();
    void malformedEncKeyLinesRaise();

    void indKeysWrapAFreshKeyPerFile();
    void indKeyFileIsWrittenExactly();
    void indKeyFileRefusesValuesThatWouldBreakIt_data();
    void indKeyFileRefusesValuesThatWouldBreakIt();

    void publicKeyIsDividedIntoItsBody_data();
    void publicKeyIsDividedIntoItsBody();
    void generatedPublicKeyBodyIsItsDer();

    void keyChangeRewrapsThePrivateKeys();
    void keyChangeKeepsTheShortFormWithoutTransferKey();
    void keyChangeRefusesWhatDoesNotOpen_data();
    void keyChangeRefusesWhatDoesNotOpen();
    void keyChangeRewrapsEveryPerFileKey();
    void keyChangeOfPerFileKeysRefusesDamage_data();
    void keyChangeOfPerFileKeysRefusesDamage();
    void rewrappedValueOpensWithTheNewKeyOnly();

private:
    QStringList m_secrets;
};

void TestKeyFiles::cleanupTestCase() {
    m_secrets << QString::fromLatin1(mainPem.mid(28, 20))
              << QString::fromLatin1(transferPem.mid(32, 16));
    for (const char *key : {"Secret-Key-1", "New key 2"})
        m_secrets << QString::fromLatin1(key) << QString::fromLatin1(deriveMasterKey(key).bytes());
    QCOMPARE(LogWatch::leaked(m_secrets), QStringList());
}

void TestKeyFiles::masterKeyAndCheckValueFollowTheirRules_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("master");
    QTest::addColumn<QString>("check");
    // The first 32 hexadecimal characters of SHA-256 and SHA-224 (FIPS 180-4) of the UTF-8 bytes.
    QTest::newRow("abc") << "abc" << QByteArray("ba7816bf8f01cfea414140de5dae2223")
                         << "23097d223405d8228642a477bda255b3";
    QTest::newRow("letters and digits")
        << "Secret-Key-1" << QByteArray("e105b49549ed0b3eebb52e34e2b332af")
        << "a44599c7751e507ec9a15d45ad65288e";
    QTest::newRow("other letter case")
        << "secret-key-1" << QByteArray("a6c1eaef9d5f23f4e13d9b574cbbe07a")
        << "1321c2188a74759435914db3492b065f";
    QTest::newRow("non-ASCII") << QString::fromUtf8("Pässwörd 🔑")
                               << QByteArray("243a1bc972f3fd56d24aed18431f0128")
                               << "8b5c1de59ad605a381dc247396b27e2f";
    QTest::newRow("empty") << "" << QByteArray("e3b0c44298fc1c149afbf4c8996fb924")
                           << "d14a028c2a3a2bc9476102bb288234c4";
}

void TestKeyFiles::masterKeyAndCheckValueFollowTheirRules() {
    QFETCH(QString, key);
    QFETCH(QByteArray, master);
    QFETCH(QString, check);
    const SecureBytes derived = deriveMasterKey(key);
    QCOMPARE(derived.bytes(), master);
    QCOMPARE(derived.size(), 32);
    for (const char c : derived.bytes())
        QVERIFY((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'));
    QCOMPARE(keyCheckValue(key), check);
}

void TestKeyFiles::firstRunEncKeyFileIsWrittenExactly() {
    const QString expected =
        QStringLiteral("<%1> <http://purl.org/dc/terms/title> \"Encryption keys\";\n"
                       "    <%2> \"IV1\";\n"
                       "    <%3> \"CHECK\";\n"
                       "    <%4> \"PRV\";\n"
                       "    <%5> \"IV2\";\n"
                       "    <%6> \"TRANSFER\".")
            .arg(fileUrl, medical("ivz"), terms("encKey"), terms("prvKey"), terms("fileTransIvz"),
                 terms("fileTransPrvKey"));
    QCOMPARE(genEncKeyBody("CHECK", "PRV", "IV1", "TRANSFER", "IV2", fileUrl), expected);
    QCOMPARE(pubKeyPred(), terms("pubKey"));
    QCOMPARE(transferPubKeyPred(), terms("fileTransPubKey"));
}

void TestKeyFiles::rewrittenEncKeyFileHasItsOwnOrder() {
    const QString head =
        QStringLiteral("<%1> <http://purl.org/dc/terms/title> \"Encryption keys\";\n"
                       "    <%2> \"CHECK\";\n"
                       "    <%3> \"IV1\";\n")
            .arg(fileUrl, terms("encKey"), medical("ivz"));
    QCOMPARE(updateEncKeyBody("CHECK", "PRV", "IV1", "TRANSFER", "IV2", fileUrl),
             head + QStringLiteral("    <%1> \"PRV\";\n    <%2> \"IV2\";\n    <%3> \"TRANSFER\".")
                        .arg(terms("prvKey"), terms("fileTransIvz"), terms("fileTransPrvKey")));
    QCOMPARE(updateEncKeyBody("CHECK", "PRV", "IV1", "", "", fileUrl),
             head + QStringLiteral("    <%1> \"PRV\".").arg(terms("prvKey")));
    QVERIFY_THROWS_EXCEPTION(KeyError, genEncKeyBody("C", "P", "I", "T", "J", "https://x/a> <b"));
}

void TestKeyFiles::encKeyHashIsReadFromItsLine_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("hash");
    QTest::newRow("first-run file")
        << genEncKeyBody("abc123", "P", "I", "T", "J", fileUrl) << "abc123";
    QTest::newRow("rewritten file")
        << updateEncKeyBody("def456", "P", "I", "", "", fileUrl) << "def456";
    QTest::newRow("prefixed") << "@prefix sh-data: <https://d#>.\n:me\n    sh-data:encKey \"0a1b\";"
                              << "0a1b";
    QTest::newRow("prefixed, a later line holds")
        << "@prefix sh-data: <https://d#>.\n:me\n    sh-data:encKey \"one\";\n    sh-data:encKey "
           "\"two\"."
        << "two";
    // With prefixes only the prefixed name is looked for.
    QTest::newRow("prefixed file naming the IRI in full")
        << "@prefix sh-data: <https://d#>.\n<#me> <" + terms("encKey") + "> \"0a1b\"."
        << "";
    QTest::newRow("no encKey line") << QStringLiteral("<#me> <https://x#other> \"0a1b\".") << "";
    QTest::newRow("empty") << QString() << "";
}

void TestKeyFiles::encKeyHashIsReadFromItsLine() {
    QFETCH(QString, text);
    QFETCH(QString, hash);
    QCOMPARE(EncProfile(text).getEncKeyHash(), hash);
}

void TestKeyFiles::malformedEncKeyLinesRaise_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("no blank") << "@prefix x: <#>.\nsh-data:encKey\"0a1b\"";
    QTest::newRow("second word without quote") << "@prefix x: <#>.\n:me sh-data:encKey 0a1b";
    QTest::newRow("two blanks") << "@prefix x: <#>.\nsh-data:encKey  \"0a1b\"";
    // The value is the second word: a subject on the same line takes its place.
    QTest::newRow("subject on the line") << "@prefix x: <#>.\n:me sh-data:encKey \"0a1b\".";
}

void TestKeyFiles::malformedEncKeyLinesRaise() {
    QFETCH(QString, text);
    QVERIFY_THROWS_EXCEPTION(KeyError, EncProfile(text).getEncKeyHash());
}

void TestKeyFiles::indKeysWrapAFreshKeyPerFile() {
    const QString key = QStringLiteral("Secret-Key-1");
    const QHash<QString, QString> bodies{{"profile.ttl", "@prefix : <#>.\n:me :name \"Ann\"."}};
    const QList<IndKeyMaterial> material = createIndKeys(key, bodies);

    QStringList names;
    QSet<QString> ivs;
    for (const IndKeyMaterial &file : material) {
        names << file.fileName;
        QCOMPARE(file.fileKey.size(), 32);
        QCOMPARE(file.ivz.size(), 24);
        QCOMPARE(file.indKeyIvz.size(), 24);
        ivs << file.ivz << file.indKeyIvz;
        // The per-file key is wrapped as its Base64 text.
        QCOMPARE(open(file.indKey, file.indKeyIvz, key),
                 std::optional<QByteArray>(pod_crypto::base64Encode(file.fileKey.bytes())));
        QVERIFY(open(file.indKey, file.indKeyIvz, "secret-key-1") !=
                std::optional<QByteArray>(pod_crypto::base64Encode(file.fileKey.bytes())));
        const auto iv = pod_crypto::base64Decode(file.ivz.toLatin1()).value();
        const auto cipher = pod_crypto::base64Decode(file.encryptVal.toLatin1()).value();
        const auto body = pod_crypto::aesCbcDecrypt(file.fileKey.bytes(), iv, cipher);
        QVERIFY(body.ok());
        QCOMPARE(QString::fromUtf8(body.value()), bodies.value(file.fileName, " "));
    }
    QCOMPARE(names, QStringList({"communicare.ttl", "observations.ttl", "blood-glucose.ttl",
                                 "profile.ttl", "diary.ttl"}));
    QCOMPARE(ivs.size(), 10);
    QVERIFY(material[0].fileKey.bytes() != material[1].fileKey.bytes());
}

void TestKeyFiles::indKeyFileIsWrittenExactly() {
    const QList<IndKeyEntry> entries{
        {"indEncFile-communicare.ttl", "medical/communicare.ttl", "IV1", "KEY1"},
        {"indEncFile-diary.ttl", "diary/diary.ttl", "IV2", "KEY2"},
    };
    const QString expected = healthPrefixes() +
                             ":me\n"
                             "    a foaf:PersonalProfileDocument;\n"
                             "    terms:title \"Haverly Encryption Keys\";\n"
                             "    sh-onto:hasIndEncFile\n"
                             "       sh-data:indEncFile-communicare.ttl ,\n"
                             "       sh-data:indEncFile-diary.ttl .\n"
                             "\n"
                             "sh-data:indEncFile-communicare.ttl\n"
                             "    sh-onto:filePath \"medical/communicare.ttl\";\n"
                             "    sh-onto:ivz \"IV1\";\n"
                             "    sh-onto:indKey \"KEY1\".\n"
                             "\n"
                             "sh-data:indEncFile-diary.ttl\n"
                             "    sh-onto:filePath \"diary/diary.ttl\";\n"
                             "    sh-onto:ivz \"IV2\";\n"
                             "    sh-onto:indKey \"KEY2\".\n";
    QCOMPARE(updateIndKeyFileBody(entries), expected);

    // The first-run file: the five entries in order, with the paths of the layout.
    const QList<IndKeyMaterial> material = createIndKeys("Secret-Key-1", {});
    const QString text = genIndKeyFileBody(material);
    QVERIFY(text.contains("sh-onto:hasIndEncFile\n"
                          "       sh-data:indEncFile-communicare.ttl ,\n"
                          "       sh-data:indEncFile-observations.ttl ,\n"
                          "       sh-data:indEncFile-blood-glucose.ttl ,\n"
                          "       sh-data:indEncFile-profile.ttl ,\n"
                          "       sh-data:indEncFile-diary.ttl .\n\n"));
    QStringList paths;
    for (const auto &[predicate, value] : plovar::test::quotedValues(text)) {
        if (predicate == "sh-onto:filePath")
            paths << value;
    }
    QCOMPARE(paths,
             QStringList({"medical/communicare.ttl", "medical/observations.ttl",
                          "medical/blood-glucose.ttl", "personal/profile.ttl", "diary/diary.ttl"}));
    QVERIFY(text.contains(QStringLiteral("sh-data:indEncFile-profile.ttl\n"
                                         "    sh-onto:filePath \"personal/profile.ttl\";\n"
                                         "    sh-onto:ivz \"%1\";\n"
                                         "    sh-onto:indKey \"%2\".\n")
                              .arg(material[3].indKeyIvz, material[3].indKey)));
    QVERIFY(text.endsWith(".\n"));
}

void TestKeyFiles::indKeyFileRefusesValuesThatWouldBreakIt_data() {
    QTest::addColumn<IndKeyEntry>("entry");
    QTest::newRow("quote in a path")
        << IndKeyEntry{"indEncFile-a.ttl", "a\" ; <x> <y> \"z", "IV", "K"};
    QTest::newRow("line break in a key") << IndKeyEntry{"indEncFile-a.ttl", "a", "IV", "K\n"};
    QTest::newRow("backslash in an IV") << IndKeyEntry{"indEncFile-a.ttl", "a", "I\\V", "K"};
    QTest::newRow("blank in a name") << IndKeyEntry{"indEncFile a.ttl", "a", "IV", "K"};
    QTest::newRow("name ending in a dot") << IndKeyEntry{"indEncFile-a.", "a", "IV", "K"};
    QTest::newRow("empty name") << IndKeyEntry{"", "a", "IV", "K"};
}

void TestKeyFiles::indKeyFileRefusesValuesThatWouldBreakIt() {
    QFETCH(IndKeyEntry, entry);
    QVERIFY_THROWS_EXCEPTION(KeyError, updateIndKeyFileBody({entry}));
}

void TestKeyFiles::publicKeyIsDividedIntoItsBody_data() {
    QTest::addColumn<QString>("pem");
    QTest::addColumn<QString>("body");
    QTest::newRow("SubjectPublicKeyInfo")
        << "-----BEGIN PUBLIC KEY-----\nMIIBIjAN\nBgkqhkiG\n-----END PUBLIC KEY-----\n"
        << "MIIBIjANBgkqhkiG";
    QTest::newRow("PKCS#1")
        << "-----BEGIN RSA PUBLIC KEY-----\nMIIBCgKC\nAQEA\n-----END RSA PUBLIC KEY-----"
        << "MIIBCgKCAQEA";
    // Only "\n" splits, so a carriage return stays in.
    QTest::newRow("Windows line ends")
        << "-----BEGIN PUBLIC KEY-----\r\nMIIBIjAN\r\n-----END PUBLIC KEY-----\r\n"
        << "-----BEGIN PUBLIC KEY-----\rMIIBIjAN\r-----END PUBLIC KEY-----\r";
}

void TestKeyFiles::publicKeyIsDividedIntoItsBody() {
    QFETCH(QString, pem);
    QFETCH(QString, body);
    QCOMPARE(dividePubKeyStr(pem), body);
}

void TestKeyFiles::generatedPublicKeyBodyIsItsDer() {
    const auto key = pod_crypto::RsaPrivateKey::generate();
    QVERIFY(key.ok());
    const QString body = dividePubKeyStr(QString::fromLatin1(key.value().publicKeyPem()));
    const auto der = pod_crypto::base64Decode(body.toLatin1());
    QVERIFY(der.has_value());
    QVERIFY(der->size() > 256);
}

void TestKeyFiles::keyChangeRewrapsThePrivateKeys() {
    const QString oldKey = QStringLiteral("Secret-Key-1");
    const QString newKey = QStringLiteral("New key 2");
    const QString text = reencryptEncKeys(storedEncKeys(oldKey, true), oldKey, newKey, fileUrl);

    QCOMPARE(EncProfile(text).getEncKeyHash(), keyCheckValue(newKey));
    const QString prv = quotedValue(text, terms("prvKey"));
    const QString ivz = quotedValue(text, medical("ivz"));
    QCOMPARE(open(prv, ivz, newKey), std::optional<QByteArray>(mainPem));
    QVERIFY(open(prv, ivz, oldKey) != std::optional<QByteArray>(mainPem));
    const QString transfer = quotedValue(text, terms("fileTransPrvKey"));
    const QString transferIvz = quotedValue(text, terms("fileTransIvz"));
    QCOMPARE(open(transfer, transferIvz, newKey), std::optional<QByteArray>(transferPem));
    QVERIFY(ivz != transferIvz);
    QCOMPARE(text,
             updateEncKeyBody(keyCheckValue(newKey), prv, ivz, transfer, transferIvz, fileUrl));
}

void TestKeyFiles::keyChangeKeepsTheShortFormWithoutTransferKey() {
    const QString text = reencryptEncKeys(storedEncKeys("Secret-Key-1", false), "Secret-Key-1",
                                          "New key 2", fileUrl);
    QVERIFY(text.endsWith("\"."));
    QVERIFY(!text.contains(terms("fileTransPrvKey")));
    QVERIFY(!text.contains(terms("fileTransIvz")));
    QCOMPARE(
        open(quotedValue(text, terms("prvKey")), quotedValue(text, medical("ivz")), "New key 2"),
        std::optional<QByteArray>(mainPem));
}

void TestKeyFiles::keyChangeRefusesWhatDoesNotOpen_data() {
    QTest::addColumn<EncKeysValues>("stored");
    QTest::addColumn<QString>("oldKey");
    const EncKeysValues good = storedEncKeys("Secret-Key-1", true);
    QTest::newRow("wrong old key") << good << "secret-key-1";
    EncKeysValues noPrv = good;
    noPrv.prvKey.clear();
    QTest::newRow("no private key") << noPrv << "Secret-Key-1";
    EncKeysValues noIv = good;
    noIv.ivz.clear();
    QTest::newRow("no IV") << noIv << "Secret-Key-1";
    EncKeysValues transferWithoutIv = good;
    transferWithoutIv.fileTransIvz.clear();
    QTest::newRow("file-transfer key without IV") << transferWithoutIv << "Secret-Key-1";
    EncKeysValues notPem = good;
    const WrappedValue other = wrap("not a key", "Secret-Key-1");
    notPem.fileTransPrvKey = other.value;
    notPem.fileTransIvz = other.ivz;
    QTest::newRow("opens, but is no PEM") << notPem << "Secret-Key-1";
    EncKeysValues badBase64 = good;
    badBase64.prvKey.insert(4, u'*');
    QTest::newRow("bad Base64") << badBase64 << "Secret-Key-1";
}

void TestKeyFiles::keyChangeRefusesWhatDoesNotOpen() {
    QFETCH(EncKeysValues, stored);
    QFETCH(QString, oldKey);
    QVERIFY_THROWS_EXCEPTION(KeyError, reencryptEncKeys(stored, oldKey, "New key 2", fileUrl));
}

void TestKeyFiles::keyChangeRewrapsEveryPerFileKey() {
    const QList<IndKeyMaterial> material = createIndKeys("Secret-Key-1", {});
    QList<IndKeyEntry> stored = entriesOf(material);
    stored.prepend({"me", "", "", ""}); // the document's own subject is not an entry
    const QList<IndKeyEntry> entries = reencryptIndKeys(stored, "Secret-Key-1", "New key 2");
    QCOMPARE(entries.size(), 5);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        QCOMPARE(entries[i].name, indKeyEntryName(material[i].fileName));
        QCOMPARE(entries[i].filePath, "path/" + material[i].fileName);
        QVERIFY(entries[i].ivz != material[i].indKeyIvz);
        QCOMPARE(open(entries[i].indKey, entries[i].ivz, "New key 2"),
                 std::optional<QByteArray>(pod_crypto::base64Encode(material[i].fileKey.bytes())));
        QVERIFY(open(entries[i].indKey, entries[i].ivz, "Secret-Key-1") !=
                std::optional<QByteArray>(pod_crypto::base64Encode(material[i].fileKey.bytes())));
    }
    QVERIFY(updateIndKeyFileBody(entries).contains("sh-data:indEncFile-diary.ttl .\n"));
}

void TestKeyFiles::keyChangeOfPerFileKeysRefusesDamage_data() {
    QTest::addColumn<QList<IndKeyEntry>>("stored");
    QTest::addColumn<QString>("oldKey");
    const QList<IndKeyEntry> good = entriesOf(createIndKeys("Secret-Key-1", {}));
    QTest::newRow("wrong old key") << good << "secret-key-1";
    QList<IndKeyEntry> shortKey = good;
    const WrappedValue sixteen =
        wrap(pod_crypto::base64Encode(QByteArray(16, 'k')), "Secret-Key-1");
    shortKey[2].indKey = sixteen.value;
    shortKey[2].ivz = sixteen.ivz;
    QTest::newRow("a key of 16 bytes") << shortKey << "Secret-Key-1";
    QList<IndKeyEntry> notBase64 = good;
    const WrappedValue text = wrap("not Base64!", "Secret-Key-1");
    notBase64[4].indKey = text.value;
    notBase64[4].ivz = text.ivz;
    QTest::newRow("a key that is no Base64 text") << notBase64 << "Secret-Key-1";
    QTest::newRow("no entries") << QList<IndKeyEntry>{{"me", "", "", ""}} << "Secret-Key-1";
}

void TestKeyFiles::keyChangeOfPerFileKeysRefusesDamage() {
    QFETCH(QList<IndKeyEntry>, stored);
    QFETCH(QString, oldKey);
    QVERIFY_THROWS_EXCEPTION(KeyError, reencryptIndKeys(stored, oldKey, "New key 2"));
}

void TestKeyFiles::rewrappedValueOpensWithTheNewKeyOnly() {
    const WrappedValue stored = wrapValue("consent document", deriveMasterKey("Secret-Key-1"));
    QCOMPARE(stored.ivz.size(), 24);
    QCOMPARE(open(stored.value, stored.ivz, "Secret-Key-1"),
             std::optional<QByteArray>("consent document"));
    const WrappedValue moved =
        rewrapValue(stored, deriveMasterKey("Secret-Key-1"), deriveMasterKey("New key 2"));
    QCOMPARE(open(moved.value, moved.ivz, "New key 2"),
             std::optional<QByteArray>("consent document"));
    QVERIFY(open(moved.value, moved.ivz, "Secret-Key-1") !=
            std::optional<QByteArray>("consent document"));
    QVERIFY(moved.ivz != stored.ivz);
    // A wrong key is refused by the padding nearly always; when its garbage
    // happens to end in valid padding, it still never gives the document.
    try {
        const WrappedValue wrong =
            rewrapValue(stored, deriveMasterKey("wrong"), deriveMasterKey("New key 2"));
        QVERIFY(open(wrong.value, wrong.ivz, "New key 2") !=
                std::optional<QByteArray>("consent document"));
    } catch (const KeyError &) {
    }
}

QTEST_GUILESS_MAIN(TestKeyFiles)
#include "test_key_files.moc"
