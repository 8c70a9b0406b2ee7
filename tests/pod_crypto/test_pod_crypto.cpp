#include <pod_crypto/pod_crypto.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QThread>
#include <QTimer>

using namespace pod_crypto;

namespace {

QByteArray hex(const char *text) {
    return QByteArray::fromHex(text);
}

// RFC 7515 appendix A.1: the payload of the examples of appendix A.
const QByteArray jwsPayload = "eyJpc3MiOiJqb2UiLA0KICJleHAiOjEzMDA4MTkzODAsDQogImh0dHA6Ly9leGFtcGxl"
                              "LmNvbS9pc19yb290Ijp0cnVlfQ";

// RFC 7515 appendix A.2: the RSA key of the RS256 example.
QJsonObject rfc7515RsaKey() {
    return QJsonObject{
        {"kty", "RSA"},
        {"n", "ofgWCuLjybRlzo0tZWJjNiuSfb4p4fAkd_wWJcyQoTbji9k0l8W26mPddxHmfHQp-Vaw-4qPCJrcS2mJPM"
              "EzP1Pt0Bm4d4QlL-yRT-SFd2lZS-pCgNMsD1W_YpRPEwOWvG6b32690r2jZ47soMZo9wGzjb_7OMg0LOL-b"
              "Sf63kpaSHSXndS5z5rexMdbBYUsLA9e-KXBdQOS-UTo7WTBEMa2R2CapHg665xsmtdVMTBQY4uDZlxvb3q"
              "Co5ZwKh9kG4LT6_I5IhlJH7aGhyxXFvUK-DWNmoudF8NAco9_h9iaGNj8q2ethFkMLs91kzk2PAcDTW9gb5"
              "4h4FRWyuXpoQ"},
        {"e", "AQAB"},
        {"d", "Eq5xpGnNCivDflJsRQBXHx1hdR1k6Ulwe2JZD50LpXyWPEAeP88vLNO97IjlA7_GQ5sLKMgvfTeXZx9SE-"
              "7YwVol2NXOoAJe46sui395IW_GO-pWJ1O0BkTGoVEn2bKVRUCgu-GjBVaYLU6f3l9kJfFNS3E0QbVdxzubS"
              "u3Mkqzjkn439X0M_V51gfpRLI9JYanrC4D4qAdGcopV_0ZHHzQlBjudU2QvXt4ehNYTCBr6XCLQUShb1juU"
              "O1ZdiYoFaFQT5Tw8bGUl_x_jTj3ccPDVZFD9pIuhLhBOneufuBiB4cS98l2SR_RQyGWSeWjnczT0QU91p1D"
              "hOVRuOopznQ"},
        {"p", "4BzEEOtIpmVdVEZNCqS7baC4crd0pqnRH_5IB3jw3bcxGn6QLvnEtfdUdiYrqBdss1l58BQ3KhooKeQTa9"
              "AB0Hw_Py5PJdTJNPY8cQn7ouZ2KKDcmnPGBY5t7yLc1QlQ5xHdwW1VhvKn-nXqhJTBgIPgtldC-KDV5z-y2"
              "XDwGUc"},
        {"q", "uQPEfgmVtjL0Uyyx88GZFF1fOunH3-7cepKmtH4pxhtCoHqpWmT8YAmZxaewHgHAjLYsp1ZSe7zFYHj7C6"
              "ul7TjeLQeZD_YwD66t62wDmpe_HlB-TnBA-njbglfIsRLtXlnDzQkv5dTltRJ11BKBBypeeF6689rjcJIDE"
              "z9RWdc"},
        {"dp", "BwKfV3Akq5_MFZDFZCnW-wzl-CCo83WoZvnLQwCTeDv8uzluRSnm71I3QCLdhrqE2e9YkxvuxdBfpT_PI"
               "7Yz-FOKnu1R6HsJeDCjn12Sk3vmAktV2zb34MCdy7cpdTh_YVr7tss2u6vneTwrA86rZtu5Mbr1C1Xsmvkx"
               "HQAdYo0"},
        {"dq", "h_96-mK1R_7glhsum81dZxjTnYynPbZpHziZjeeHcXYsXaaMwkOlODsWa7I9xXDoRwbKgB719rrmI2oKr"
               "6N3Do9U0ajaHF-NKJnwgjMd2w9cjz3_-kyNlxAr2v4IKhGNpmM5iIgOS1VZnOZ68m6_pbLBSp3nssTdlqvd"
               "0tIiTHU"},
        {"qi", "IYd7DHOhrWvxkwPQsRM2tOgrjbcrfvtQJipd-DlcxyVuuM9sQLdgjVk2oy26F0EmpScGLq2MowX7fhd_Q"
               "JQ3ydy5cY7YIBi87w93IKLEdfnbJtoOPLUW0ITrJReOgo1cq9SbsxYawBgfp_gh6A5603k2-ZQwVK0JKSHu"
               "LFkuQ3U"},
    };
}

// RFC 7515 appendix A.2: the RS256 signature over header {"alg":"RS256"} and the payload.
const QByteArray rfc7515Rs256Signature =
    "cC4hiUPoj9Eetdgtv3hF80EGrhuB__dzERat0XF9g2VtQgr9PJbu3XOiZj5RZmh7AAuHIm4Bh-0Qc_lF5YKt_O8W2Fp5"
    "jujGbds9uJdbF9CUAr7t1dnZcAcQjbKBYNX4BAynRFdiuB--f_nZLgrnbyTyWzO75vRK5h6xBArLIARNPvkSjtQBMHlb"
    "1L07Qe7K0GarZRmB_eSN9383LcOLn6_dO--xi12jzDwusC-eOkHWEsqtFZESc6BfI7noOPqvhJ1phCnvWh6IeYI2w9QO"
    "YEUipUTI8np6LbgGY9Fs98rqVt5AXLIhWkWywlVmtVrBp0igcN_IoypGlUPQGe77Rw";

QJsonObject rsaPublicPart(const QJsonObject &jwk) {
    return QJsonObject{{"kty", jwk["kty"]}, {"n", jwk["n"]}, {"e", jwk["e"]}};
}

// RFC 7515 appendix A.3: the public half of the ES256 example key and its signature.
QJsonObject rfc7515EcKey() {
    return QJsonObject{{"kty", "EC"},
                       {"crv", "P-256"},
                       {"x", "f83OJ3D2xF1Bg8vub9tLe1gHMzV76e8Tus9uPHvRVEU"},
                       {"y", "x_FEzRu9m36HLN_tue659LNpXW6pCyStikYjKIWI5a0"}};
}
const QByteArray rfc7515Es256Signature =
    "DtEhU3ljbEg8L38VWAfUAqOyKAM6-Xx-F4GawxaepmXFCgfTjDxw5djxLa8ISlSApmWQxfKTUJqPP3-Kg6NU1Q";

// The DER between the armour lines of a PEM text.
QByteArray pemBody(const QByteArray &pem) {
    QList<QByteArray> lines = pem.trimmed().split('\n');
    lines.removeFirst();
    lines.removeLast();
    return base64Decode(lines.join()).value_or(QByteArray());
}

RsaPrivateKey rfcKey() {
    auto key = RsaPrivateKey::fromJwk(rfc7515RsaKey());
    if (!key)
        qFatal("The RFC 7515 key does not load");
    return std::move(key).value();
}

// One generated key for the tests that need a fresh one.
const RsaPrivateKey &generatedKey() {
    static const RsaPrivateKey key = [] {
        auto made = RsaPrivateKey::generate(2048);
        if (!made)
            qFatal("RSA generation failed");
        return std::move(made).value();
    }();
    return key;
}

} // namespace

class TestPodCrypto : public QObject {
    Q_OBJECT

private slots:
    void hashesMatchPublishedDigests_data();
    void hashesMatchPublishedDigests();

    void aesCbcMatchesNistVectors_data();
    void aesCbcMatchesNistVectors();
    void aesPadsEveryLengthToWholeBlocks_data();
    void aesPadsEveryLengthToWholeBlocks();
    void aesChecksThePaddingOfTheLastBlock_data();
    void aesChecksThePaddingOfTheLastBlock();
    void aesRefusesBadInputWithoutText_data();
    void aesRefusesBadInputWithoutText();

    void base64MatchesRfc4648_data();
    void base64MatchesRfc4648();
    void base64UrlUsesItsOwnAlphabetWithoutFill();
    void base64DecodingIsStrict_data();
    void base64DecodingIsStrict();

    void randomBytesAreFreshEachTime();
    void uuidIsVersion4();
    void secureBytesCopiesShareNoStorage();

    void rs256MatchesRfc7515Example();
    void rsaJwkRoundTrips();
    void rsaPrivateJwkNeedsWholeCrtSet();
    void rsaPemAndDerForms();
    void rsaPublicPemInPkcs1Form();
    void rsaRefusesWhatIsNotAKey_data();
    void rsaRefusesWhatIsNotAKey();
    void rsaEncryptionRoundTrips_data();
    void rsaEncryptionRoundTrips();
    void rsaCorruptedCipherNeverGivesThePlainText();
    void rsaGenerationRunsOnAWorkerThread();
    void rsaGenerationRefusesShortKeys();
    void keyPairsInTheMakingDoNotOutliveTheApplication();

    void es256MatchesRfc7515Example();
    void es256RefusesBadKeysAndSignatures_data();
    void es256RefusesBadKeysAndSignatures();
};

void TestPodCrypto::hashesMatchPublishedDigests_data() {
    QTest::addColumn<QString>("algorithm");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("digest");

    // FIPS 180-2 appendices A to C and the NIST example computations for
    // SHA-1, SHA-224 and SHA-256: "abc", the two-block message and a million "a".
    const QByteArray abc = "abc";
    const QByteArray twoBlock = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
    const QByteArray million(1000000, 'a');
    QTest::newRow("SHA-1 abc") << "sha1" << abc << "a9993e364706816aba3e25717850c26c9cd0d89d";
    QTest::newRow("SHA-1 two blocks")
        << "sha1" << twoBlock << "84983e441c3bd26ebaae4aa1f95129e5e54670f1";
    QTest::newRow("SHA-1 million a")
        << "sha1" << million << "34aa973cd4c4daa4f61eeb2bdbad27316534016f";
    QTest::newRow("SHA-224 abc") << "sha224" << abc
                                 << "23097d223405d8228642a477bda255b32aadbce4bda0b3f7e36c9da7";
    QTest::newRow("SHA-224 two blocks")
        << "sha224" << twoBlock << "75388b16512776cc5dba5da1fd890150b0c6455cb4f58b1952522525";
    QTest::newRow("SHA-224 million a")
        << "sha224" << million << "20794655980c91d8bbb4c1ea97618a4bf03f42581948b2ee4ee7ad67";
    QTest::newRow("SHA-256 abc")
        << "sha256" << abc << "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
    QTest::newRow("SHA-256 two blocks")
        << "sha256" << twoBlock
        << "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1";
    QTest::newRow("SHA-256 million a")
        << "sha256" << million
        << "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0";
    // The empty message (FIPS 180-4 padding of a zero-length message).
    QTest::newRow("SHA-256 empty")
        << "sha256" << QByteArray()
        << "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
}

void TestPodCrypto::hashesMatchPublishedDigests() {
    QFETCH(QString, algorithm);
    QFETCH(QByteArray, input);
    QFETCH(QString, digest);
    const QByteArray raw = algorithm == "sha1"     ? sha1(input)
                           : algorithm == "sha224" ? sha224(input)
                                                   : sha256(input);
    QCOMPARE(toHex(raw), digest);
}

void TestPodCrypto::aesCbcMatchesNistVectors_data() {
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("cipher");

    // NIST SP 800-38A appendix F.2.1, F.2.3 and F.2.5 (CBC-AES128/192/256.Encrypt).
    QTest::newRow("AES-128")
        << hex("2b7e151628aed2a6abf7158809cf4f3c")
        << hex("7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
               "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7");
    QTest::newRow("AES-192")
        << hex("8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b")
        << hex("4f021db243bc633d7178183a9fa071e8b4d9ada9ad7dedf4e5e738763f69145a"
               "571b242012fb7ae07fa9baac3df102e008b0e27988598881d920a9e64f5615cd");
    QTest::newRow("AES-256")
        << hex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4")
        << hex("f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
               "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b");
}

void TestPodCrypto::aesCbcMatchesNistVectors() {
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, cipher);
    const QByteArray iv = hex("000102030405060708090a0b0c0d0e0f");
    const QByteArray plain =
        hex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
            "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");

    // The vectors are unpadded: a whole-block text gains one block of padding.
    const auto encrypted = aesCbcEncrypt(key, iv, plain);
    QVERIFY2(encrypted.ok(), qPrintable(encrypted.error()));
    QCOMPARE(encrypted.value().size(), plain.size() + 16);
    QCOMPARE(encrypted.value().left(cipher.size()), cipher);

    const auto decrypted = aesCbcDecrypt(key, iv, cipher + encrypted.value().right(16));
    QVERIFY2(decrypted.ok(), qPrintable(decrypted.error()));
    QCOMPARE(decrypted.value(), plain);
}

void TestPodCrypto::aesPadsEveryLengthToWholeBlocks_data() {
    QTest::addColumn<int>("length");
    for (int length : {0, 1, 15, 16, 17, 31, 32, 1000})
        QTest::addRow("%d bytes", length) << length;
}

void TestPodCrypto::aesPadsEveryLengthToWholeBlocks() {
    QFETCH(int, length);
    const QByteArray key = randomBytes(32);
    const QByteArray iv = randomBytes(16);
    const QByteArray plain = randomBytes(length);
    const auto cipher = aesCbcEncrypt(key, iv, plain);
    QVERIFY(cipher.ok());
    QCOMPARE(cipher.value().size(), (length / 16 + 1) * 16);
    const auto back = aesCbcDecrypt(key, iv, cipher.value());
    QVERIFY(back.ok());
    QCOMPARE(back.value(), plain);
}

void TestPodCrypto::aesChecksThePaddingOfTheLastBlock_data() {
    QTest::addColumn<QByteArray>("lastBlock");
    QTest::addColumn<int>("plainLength"); // -1: refused

    // PKCS#7 (RFC 5652 section 6.3): n bytes of value n, 1 <= n <= 16.
    QTest::newRow("one byte of 01") << hex("41414141414141414141414141414101") << 15;
    QTest::newRow("two bytes of 02") << hex("41414141414141414141414141410202") << 14;
    QTest::newRow("a whole block of 10") << QByteArray(16, '\x10') << 0;
    QTest::newRow("zero is no padding") << hex("41414141414141414141414141414100") << -1;
    QTest::newRow("more than a block") << hex("41414141414141414141414141414111") << -1;
    QTest::newRow("unequal padding bytes") << hex("41414141414141414141414141410302") << -1;
    QTest::newRow("16 claimed, 15 present") << hex("41101010101010101010101010101010") << -1;
}

void TestPodCrypto::aesChecksThePaddingOfTheLastBlock() {
    QFETCH(QByteArray, lastBlock);
    QFETCH(int, plainLength);
    const QByteArray key = hex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
    const QByteArray iv = hex("000102030405060708090a0b0c0d0e0f");
    // In CBC the first cipher block of a longer text decrypts, on its own, to
    // the first plain block: this puts any chosen bytes where padding is read.
    const auto cipher = aesCbcEncrypt(key, iv, lastBlock);
    QVERIFY(cipher.ok());
    const auto plain = aesCbcDecrypt(key, iv, cipher.value().left(16));
    if (plainLength < 0) {
        QVERIFY(!plain.ok());
        QCOMPARE(plain.error(), QString("Decryption failed"));
    } else {
        QVERIFY2(plain.ok(), qPrintable(plain.error()));
        QCOMPARE(plain.value(), lastBlock.left(plainLength));
    }
}

void TestPodCrypto::aesRefusesBadInputWithoutText_data() {
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("iv");
    QTest::addColumn<QByteArray>("cipher");

    const QByteArray key = hex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
    const QByteArray iv = hex("000102030405060708090a0b0c0d0e0f");
    // 32 letters: a whole-block text, so the last cipher block holds only padding.
    const QByteArray plain = "Blood glucose 5.4 mmol/L at 0730";
    const QByteArray cipher = aesCbcEncrypt(key, iv, plain).value();

    QByteArray flipped = cipher;
    flipped[31] = char(flipped[31] ^ 0x01); // turns the padding byte 10 into 11

    QTest::newRow("wrong key")
        << hex("2b7e151628aed2a6abf7158809cf4f3c2b7e151628aed2a6abf7158809cf4f3c") << iv << cipher;
    QTest::newRow("truncated by one byte") << key << iv << cipher.chopped(1);
    // The second block then ends the text, and ends in a letter, not padding.
    QTest::newRow("last block missing") << key << iv << cipher.chopped(16);
    QTest::newRow("corrupted block") << key << iv << flipped;
    QTest::newRow("empty") << key << iv << QByteArray();
    QTest::newRow("key of 31 bytes") << key.chopped(1) << iv << cipher;
    QTest::newRow("IV of 15 bytes") << key << iv.chopped(1) << cipher;
}

void TestPodCrypto::aesRefusesBadInputWithoutText() {
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, iv);
    QFETCH(QByteArray, cipher);
    const auto plain = aesCbcDecrypt(key, iv, cipher);
    QVERIFY(!plain.ok());
    QVERIFY(!plain.error().isEmpty());
}

void TestPodCrypto::base64MatchesRfc4648_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("text");
    // RFC 4648 section 10.
    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("f") << QByteArray("f") << QByteArray("Zg==");
    QTest::newRow("fo") << QByteArray("fo") << QByteArray("Zm8=");
    QTest::newRow("foo") << QByteArray("foo") << QByteArray("Zm9v");
    QTest::newRow("foob") << QByteArray("foob") << QByteArray("Zm9vYg==");
    QTest::newRow("fooba") << QByteArray("fooba") << QByteArray("Zm9vYmE=");
    QTest::newRow("foobar") << QByteArray("foobar") << QByteArray("Zm9vYmFy");
}

void TestPodCrypto::base64MatchesRfc4648() {
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, text);
    QCOMPARE(base64Encode(data), text);
    QCOMPARE(base64Decode(text), std::optional<QByteArray>(data));
    QByteArray unfilled = text;
    while (unfilled.endsWith('='))
        unfilled.chop(1);
    QCOMPARE(base64UrlEncode(data), unfilled);
    QCOMPARE(base64UrlDecode(unfilled), std::optional<QByteArray>(data));
}

void TestPodCrypto::base64UrlUsesItsOwnAlphabetWithoutFill() {
    const QByteArray data = hex("fbff");
    QCOMPARE(base64Encode(data), QByteArray("+/8="));
    QCOMPARE(base64UrlEncode(data), QByteArray("-_8"));
    QCOMPARE(base64UrlDecode("-_8"), std::optional<QByteArray>(data));
    QCOMPARE(base64UrlDecode("+/8"), std::nullopt);
    QCOMPARE(base64UrlDecode("-_8="), std::nullopt);
    QCOMPARE(base64Decode("-_8="), std::nullopt);
    QCOMPARE(base64UrlDecode("Zm9vY"), std::nullopt); // one character cannot make a byte
    QCOMPARE(base64UrlDecode("Zh"), std::nullopt);    // unused bits set
    QCOMPARE(base64UrlDecode("Zm9v\n"), std::nullopt);
}

void TestPodCrypto::base64DecodingIsStrict_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("fill missing") << QByteArray("Zg");
    QTest::newRow("fill short") << QByteArray("Zg=");
    QTest::newRow("too much fill") << QByteArray("Z===");
    QTest::newRow("only fill") << QByteArray("====");
    QTest::newRow("fill inside") << QByteArray("Zg==Zm9v");
    QTest::newRow("character after fill") << QByteArray("Zm8=a");
    QTest::newRow("unused bits set") << QByteArray("Zh==");
    QTest::newRow("unused bits set, one fill") << QByteArray("Zm9=");
    QTest::newRow("line break") << QByteArray("Zm9v\nYmFy");
    QTest::newRow("trailing line break") << QByteArray("Zm9vYmFy\n");
    QTest::newRow("space") << QByteArray(" Zm9vYmFy");
    QTest::newRow("outside the alphabet") << QByteArray("Zm9v*mFy");
    QTest::newRow("non-ASCII") << QByteArray("Zm9v\xc3\xa9mF");
    QTest::newRow("NUL") << QByteArray("Zm9v\0mFy", 8);
}

void TestPodCrypto::base64DecodingIsStrict() {
    QFETCH(QByteArray, text);
    QCOMPARE(base64Decode(text), std::nullopt);
}

void TestPodCrypto::randomBytesAreFreshEachTime() {
    QSet<QByteArray> seen;
    for (int i = 0; i < 100; ++i) {
        const QByteArray bytes = randomBytes(16);
        QCOMPARE(bytes.size(), 16);
        QVERIFY(!seen.contains(bytes));
        seen.insert(bytes);
    }
    QCOMPARE(randomBytes(0), QByteArray());
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, randomBytes(-1));
}

void TestPodCrypto::uuidIsVersion4() {
    const QRegularExpression form(
        "^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    const QString first = uuidV4();
    QVERIFY2(form.match(first).hasMatch(), qPrintable(first));
    QVERIFY(uuidV4() != first);
}

void TestPodCrypto::secureBytesCopiesShareNoStorage() {
    SecureBytes original(QByteArray("0123456789abcdef"));
    SecureBytes copy = original;
    QCOMPARE(copy.bytes(), original.bytes());
    QVERIFY(!copy.bytes().isSharedWith(original.bytes()));
    SecureBytes assigned;
    assigned = copy;
    QVERIFY(!assigned.bytes().isSharedWith(copy.bytes()));

    SecureBytes moved = std::move(copy);
    QCOMPARE(moved.bytes(), original.bytes());
    QVERIFY(copy.isEmpty()); // NOLINT(bugprone-use-after-move): moved-from is empty
    moved.clear();
    QVERIFY(moved.isEmpty());
}

void TestPodCrypto::rs256MatchesRfc7515Example() {
    const RsaPrivateKey key = rfcKey();
    QCOMPARE(key.bits(), 2048);
    const QByteArray signingInput = "eyJhbGciOiJSUzI1NiJ9." + jwsPayload;

    const auto signature = key.signSha256(signingInput);
    QVERIFY(signature.ok());
    QCOMPARE(base64UrlEncode(signature.value()), rfc7515Rs256Signature);

    const auto publicKey = RsaPublicKey::fromJwk(rsaPublicPart(rfc7515RsaKey()));
    QVERIFY(publicKey.ok());
    const QByteArray raw = base64UrlDecode(rfc7515Rs256Signature).value();
    QVERIFY(publicKey.value().verifySha256(signingInput, raw));
    QVERIFY(!publicKey.value().verifySha256(signingInput + "x", raw));
    QByteArray altered = raw;
    altered[10] = char(altered[10] ^ 0x40);
    QVERIFY(!publicKey.value().verifySha256(signingInput, altered));
    QVERIFY(!publicKey.value().verifySha256(signingInput, raw.chopped(1)));
    QVERIFY(!generatedKey().publicKey().verifySha256(signingInput, raw));
}

void TestPodCrypto::rsaJwkRoundTrips() {
    const RsaPrivateKey key = rfcKey();
    QCOMPARE(key.privateJwk(), rfc7515RsaKey());
    QCOMPARE(key.publicJwk(), rsaPublicPart(rfc7515RsaKey()));
    QCOMPARE(key.publicKey().toJwk(), rsaPublicPart(rfc7515RsaKey()));

    const QJsonObject jwk = generatedKey().privateJwk();
    for (const char *member : {"kty", "n", "e", "d", "p", "q", "dp", "dq", "qi"})
        QVERIFY2(jwk.contains(member), member);
    const auto again = RsaPrivateKey::fromJwk(jwk);
    QVERIFY(again.ok());
    QCOMPARE(again.value().privateJwk(), jwk);
    QCOMPARE(QByteArray(again.value().toPkcs8Pem().bytes()), generatedKey().toPkcs8Pem().bytes());
}

void TestPodCrypto::rsaPrivateJwkNeedsWholeCrtSet() {
    QJsonObject withoutCrt = rfc7515RsaKey();
    for (const char *member : {"p", "q", "dp", "dq", "qi"})
        withoutCrt.remove(member);
    const auto plain = RsaPrivateKey::fromJwk(withoutCrt);
    QVERIFY2(plain.ok(), qPrintable(plain.error()));
    const auto signature = plain.value().signSha256("eyJhbGciOiJSUzI1NiJ9." + jwsPayload);
    QVERIFY(signature.ok());
    QCOMPARE(base64UrlEncode(signature.value()), rfc7515Rs256Signature);

    QJsonObject partial = rfc7515RsaKey();
    partial.remove("qi");
    QVERIFY(!RsaPrivateKey::fromJwk(partial).ok());
    QJsonObject noD = rfc7515RsaKey();
    noD.remove("d");
    QVERIFY(!RsaPrivateKey::fromJwk(noD).ok());
    QJsonObject wrongType = rfc7515RsaKey();
    wrongType["kty"] = "EC";
    QVERIFY(!RsaPrivateKey::fromJwk(wrongType).ok());
    QJsonObject badNumber = rfc7515RsaKey();
    badNumber["n"] = "ofgW+CuLj";
    QVERIFY(!RsaPrivateKey::fromJwk(badNumber).ok());
    QVERIFY(!RsaPublicKey::fromJwk(QJsonObject{{"kty", "RSA"}, {"n", "AQAB"}}).ok());
}

void TestPodCrypto::rsaPemAndDerForms() {
    const RsaPrivateKey &key = generatedKey();
    QCOMPARE(key.bits(), 2048);
    const QByteArray pkcs8 = key.toPkcs8Pem().bytes();
    const QByteArray pkcs1 = key.toPkcs1Pem().bytes();
    const QByteArray publicPem = key.publicKeyPem();
    QVERIFY(pkcs8.startsWith("-----BEGIN PRIVATE KEY-----\n"));
    QVERIFY(pkcs8.trimmed().endsWith("-----END PRIVATE KEY-----"));
    QVERIFY(pkcs1.startsWith("-----BEGIN RSA PRIVATE KEY-----\n"));
    QVERIFY(publicPem.startsWith("-----BEGIN PUBLIC KEY-----\n"));
    QVERIFY(publicPem.trimmed().endsWith("-----END PUBLIC KEY-----"));

    for (const QByteArray &pem : {pkcs8, pkcs1}) {
        const auto read = RsaPrivateKey::fromPem(pem);
        QVERIFY2(read.ok(), qPrintable(read.error()));
        QCOMPARE(read.value().privateJwk(), key.privateJwk());
    }
    const auto fromPkcs8 = RsaPrivateKey::fromPkcs8Der(pemBody(pkcs8));
    QVERIFY(fromPkcs8.ok());
    QCOMPARE(fromPkcs8.value().privateJwk(), key.privateJwk());
    const auto fromPkcs1 = RsaPrivateKey::fromPkcs1Der(pemBody(pkcs1));
    QVERIFY(fromPkcs1.ok());
    QCOMPARE(fromPkcs1.value().privateJwk(), key.privateJwk());
    // Each DER reader takes its own structure only.
    QVERIFY(!RsaPrivateKey::fromPkcs1Der(pemBody(pkcs8)).ok());
    QVERIFY(!RsaPrivateKey::fromPkcs8Der(pemBody(pkcs1)).ok());

    const auto publicKey = RsaPublicKey::fromPem(publicPem);
    QVERIFY(publicKey.ok());
    QCOMPARE(publicKey.value().toJwk(), key.publicJwk());
    QCOMPARE(publicKey.value().toPem(), publicPem);
}

void TestPodCrypto::rsaPublicPemInPkcs1Form() {
    // RSAPublicKey ::= SEQUENCE { modulus INTEGER, publicExponent INTEGER } (RFC 8017 A.1.1)
    // built by hand for the RFC 7515 key; its modulus has the top bit set, so a 0 leads it.
    const QByteArray n = base64UrlDecode(rfc7515RsaKey()["n"].toString().toLatin1()).value();
    QCOMPARE(n.size(), 256);
    const QByteArray der = hex("3082010a02820101") + QByteArray(1, '\0') + n + hex("0203010001");
    QByteArray pem = "-----BEGIN RSA PUBLIC KEY-----\n";
    const QByteArray body = base64Encode(der);
    for (qsizetype i = 0; i < body.size(); i += 64)
        pem += body.mid(i, 64) + '\n';
    pem += "-----END RSA PUBLIC KEY-----\n";

    const auto key = RsaPublicKey::fromPem(pem);
    QVERIFY2(key.ok(), qPrintable(key.error()));
    QCOMPARE(key.value().toJwk(), rsaPublicPart(rfc7515RsaKey()));
}

void TestPodCrypto::rsaRefusesWhatIsNotAKey_data() {
    QTest::addColumn<QByteArray>("pem");
    const QByteArray pkcs8 = generatedKey().toPkcs8Pem().bytes();
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("garbage") << QByteArray("not a key at all");
    QTest::newRow("truncated") << pkcs8.left(pkcs8.size() / 2);
    // A changed character in the modulus: still valid DER, but the numbers disagree.
    QByteArray corrupted = pkcs8;
    corrupted[100] = corrupted[100] == 'A' ? 'B' : 'A';
    QTest::newRow("corrupted") << corrupted;
    QJsonObject badPrime = generatedKey().privateJwk();
    badPrime["p"] = badPrime["q"];
    QTest::newRow("JWK with wrong prime") << QJsonDocument(badPrime).toJson();
    QTest::newRow("public key") << generatedKey().publicKeyPem();
}

void TestPodCrypto::rsaRefusesWhatIsNotAKey() {
    QFETCH(QByteArray, pem);
    if (pem.startsWith('{')) {
        QVERIFY(!RsaPrivateKey::fromJwk(QJsonDocument::fromJson(pem).object()).ok());
        return;
    }
    const auto key = RsaPrivateKey::fromPem(pem);
    QVERIFY(!key.ok());
    QVERIFY(!key.error().contains("BEGIN"));
    if (!pem.contains("PUBLIC KEY"))
        QVERIFY(!RsaPublicKey::fromPem(pem).ok());
}

void TestPodCrypto::rsaEncryptionRoundTrips_data() {
    QTest::addColumn<int>("length");
    // The AES session keys of the clinic's files, and the longest PKCS#1 v1.5
    // text of a 2048-bit key (256 - 11 bytes).
    for (int length : {16, 24, 32, 245})
        QTest::addRow("%d bytes", length) << length;
}

void TestPodCrypto::rsaEncryptionRoundTrips() {
    QFETCH(int, length);
    const QByteArray plain = randomBytes(length);
    const auto cipher = generatedKey().publicKey().encryptPkcs1v15(plain);
    QVERIFY(cipher.ok());
    QCOMPARE(cipher.value().size(), 256);
    const auto back = generatedKey().decryptPkcs1v15(cipher.value());
    QVERIFY2(back.ok(), qPrintable(back.error()));
    QCOMPARE(back.value().bytes(), plain);
    QVERIFY(!generatedKey().publicKey().encryptPkcs1v15(randomBytes(246)).ok());
}

void TestPodCrypto::rsaCorruptedCipherNeverGivesThePlainText() {
    const QByteArray plain = randomBytes(32);
    const QByteArray cipher = generatedKey().publicKey().encryptPkcs1v15(plain).value();
    QByteArray corrupted = cipher;
    corrupted[128] = char(corrupted[128] ^ 0x01);
    const auto fromCorrupted = generatedKey().decryptPkcs1v15(corrupted);
    QVERIFY(!fromCorrupted.ok() || fromCorrupted.value().bytes() != plain);
    QVERIFY(!generatedKey().decryptPkcs1v15(cipher.chopped(1)).ok());
    QVERIFY(!generatedKey().decryptPkcs1v15(QByteArray()).ok());
    const auto otherKey = rfcKey().decryptPkcs1v15(cipher);
    QVERIFY(!otherKey.ok() || otherKey.value().bytes() != plain);
}

void TestPodCrypto::rsaGenerationRunsOnAWorkerThread() {
    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, this, [&ticks] { ++ticks; });
    ticker.start(1);

    QThread *continuationThread = nullptr;
    int bits = 0;
    auto future =
        RsaPrivateKey::generateAsync(2048).then(this, [&](const Result<RsaPrivateKey> &key) {
            continuationThread = QThread::currentThread();
            bits = key.ok() ? key.value().bits() : 0;
        });
    QVERIFY(!future.isFinished());
    QTRY_VERIFY_WITH_TIMEOUT(future.isFinished(), 60000);
    QCOMPARE(bits, 2048);
    QCOMPARE(continuationThread, QThread::currentThread());
    // The event loop went on while the key was made.
    QVERIFY(ticks > 0);
}

void TestPodCrypto::rsaGenerationRefusesShortKeys() {
    const auto key = RsaPrivateKey::generate(1024);
    QVERIFY(!key.ok());
    QVERIFY(key.error().contains("2048"));
}

// A key pair still being made when the application ends must not race
// OpenSSL's exit clean-up: the run would print "RSA key generation failed"
// or a leak report, and end with a failure. The race is a matter of timing,
// so the application ends at several moments, many times.
void TestPodCrypto::keyPairsInTheMakingDoNotOutliveTheApplication() {
    for (int run = 0; run < 12; ++run) {
        const int delayMs = (run % 6) * 7;
        QProcess child;
        child.start(QStringLiteral(PLOVAR_RSA_EXIT_CHILD), {QString::number(delayMs)});
        if (!child.waitForFinished(60000)) {
            child.kill();
            child.waitForFinished();
            QFAIL("The application did not end");
        }
        const QByteArray output = child.readAllStandardError() + child.readAllStandardOutput();
        QVERIFY2(output.trimmed().isEmpty(), output.constData());
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
    }
}

void TestPodCrypto::es256MatchesRfc7515Example() {
    const QByteArray signingInput = "eyJhbGciOiJFUzI1NiJ9." + jwsPayload;
    const QByteArray signature = base64UrlDecode(rfc7515Es256Signature).value();
    QVERIFY(verifyEs256(rfc7515EcKey(), signingInput, signature));
    QVERIFY(!verifyEs256(rfc7515EcKey(), signingInput + "x", signature));
}

void TestPodCrypto::es256RefusesBadKeysAndSignatures_data() {
    QTest::addColumn<QJsonObject>("jwk");
    QTest::addColumn<QByteArray>("signature");
    const QByteArray good = base64UrlDecode(rfc7515Es256Signature).value();

    QByteArray flipped = good;
    flipped[40] = char(flipped[40] ^ 0x01);
    QTest::newRow("altered signature") << rfc7515EcKey() << flipped;
    QTest::newRow("short signature") << rfc7515EcKey() << good.chopped(1);
    QTest::newRow("DER-sized signature") << rfc7515EcKey() << good + QByteArray(8, '\0');
    QTest::newRow("zero signature") << rfc7515EcKey() << QByteArray(64, '\0');

    QJsonObject offCurve = rfc7515EcKey();
    offCurve["y"] = "x_FEzRu9m36HLN_tue659LNpXW6pCyStikYjKIWI5a1";
    QTest::newRow("point off the curve") << offCurve << good;
    QJsonObject otherCurve = rfc7515EcKey();
    otherCurve["crv"] = "P-384";
    QTest::newRow("other curve") << otherCurve << good;
    QJsonObject rsa = rfc7515EcKey();
    rsa["kty"] = "RSA";
    QTest::newRow("other key type") << rsa << good;
    QJsonObject shortX = rfc7515EcKey();
    shortX["x"] = "f83OJ3D2xF1Bg8vub9tLe1gHMzV76e8Tus9uPHvRVE";
    QTest::newRow("short coordinate") << shortX << good;
    QJsonObject missingY = rfc7515EcKey();
    missingY.remove("y");
    QTest::newRow("missing coordinate") << missingY << good;
}

void TestPodCrypto::es256RefusesBadKeysAndSignatures() {
    QFETCH(QJsonObject, jwk);
    QFETCH(QByteArray, signature);
    QVERIFY(!verifyEs256(jwk, "eyJhbGciOiJFUzI1NiJ9." + jwsPayload, signature));
}

QTEST_GUILESS_MAIN(TestPodCrypto)
#include "test_pod_crypto.moc"
