// What a set-up pod must hold, read by the test as its owner: every folder
// lists exactly its files, every file reads as Turtle, each access list is the
// one the setup writes, the key check value is the key's, both public keys
// are the halves of the stored private keys, and every data file opens with
// its per-file key to its initial body.
#pragma once

#include "road_fixture.h"

#include <models/common/initial_files.h>
#include <models/common/structure_check.h>
#include <models/main/ontology.h>
#include <models/main/secure_key.h>
#include <pod_crypto/pod_crypto.h>
#include <rdf_graph/error.h>
#include <rdf_graph/graph.h>

#include <QHash>
#include <QString>
#include <QStringList>

namespace plovar::test {

inline models::StructureCheck structureOf(const solid_oidc::AuthData &authData) {
    auto check = models::initialStructureTest(authData);
    if (!waitFor(check, 60000))
        return {false, {{"<no answer>"}, {}, {}, {}}, {}, {}, {}};
    return check.result();
}

// The expected plain bodies of the five data files for the form's values.
inline QHash<QString, QString> initialBodies(const FormInput &input,
                                             const solid_oidc::AuthData &auth) {
    models::OrderedMap<QString> profile{
        {"name", input.name},   {"gender", input.gender}, {"language", input.language},
        {"email", input.email}, {"phone", input.phone},   {"providepermission", "true"}};
    return {{"communicare.ttl", " "},
            {"observations.ttl", models::observationsTemplate()},
            {"blood-glucose.ttl", models::bloodGlucoseTemplate()},
            {"profile.ttl", models::genPrivateProfileBody(profile, auth)},
            {"diary.ttl", " "}};
}

inline const QHash<QString, QString> &dataFolders() {
    static const QHash<QString, QString> folders{{"communicare.ttl", "solid-health/medical"},
                                                 {"observations.ttl", "solid-health/medical"},
                                                 {"blood-glucose.ttl", "solid-health/medical"},
                                                 {"profile.ttl", "solid-health/personal"},
                                                 {"diary.ttl", "solid-health/diary"}};
    return folders;
}

// What every folder of a set-up pod lists, no more.
inline const QHash<QString, QStringList> &expectedListings() {
    static const QHash<QString, QStringList> listings{
        {"solid-health/",
         {"diary/", "encryption/", "logs/", "medical/", "personal/", "shared/", "sharing/",
          "updates/"}},
        {"solid-health/updates/", {}},
        {"solid-health/sharing/", {"file-transfer-public-key.ttl", "public-key.ttl"}},
        {"solid-health/shared/", {}},
        {"solid-health/personal/", {"profile.ttl"}},
        {"solid-health/medical/", {"blood-glucose.ttl", "communicare.ttl", "observations.ttl"}},
        {"solid-health/encryption/", {"enc-keys.ttl", "ind-keys.ttl"}},
        {"solid-health/logs/", {"activity-log.ttl", "permissions-log.ttl"}},
        {"solid-health/diary/", {"diary.ttl"}},
    };
    return listings;
}

// The objects of a predicate (full IRI) anywhere in a Turtle text.
inline QStringList objectsOf(const QString &text, const QString &predicate) {
    rdf::Graph graph;
    const QByteArray utf8 = text.toUtf8();
    graph.parseTurtle(std::string_view(utf8.constData(), size_t(utf8.size())));
    QStringList values;
    for (const rdf::Triple &triple : graph.triples()) {
        if (QString::fromStdString(std::string(triple.pre.value())) == predicate)
            values.append(QString::fromStdString(std::string(triple.obj.value())));
    }
    return values;
}

inline const QString foafName = QStringLiteral("http://xmlns.com/foaf/0.1/name");

// The private key of enc-keys.ttl, opened with the security key.
inline pod_crypto::RsaPrivateKey storedPrivateKey(const QString &encKeys, const char *value,
                                                  const char *iv, const QString &key) {
    const auto values = models::getFileContent(encKeys);
    const auto cipher = pod_crypto::base64Decode(values.value(value).value.toLatin1());
    const auto ivz = pod_crypto::base64Decode(values.value(iv).value.toLatin1());
    if (!cipher || !ivz)
        return {};
    const auto pem = pod_crypto::aesCbcDecrypt(models::deriveMasterKey(key).bytes(), *ivz, *cipher);
    if (!pem)
        return {};
    auto privateKey = pod_crypto::RsaPrivateKey::fromPem(pem.value());
    return privateKey ? privateKey.value() : pod_crypto::RsaPrivateKey();
}

// Whether the text reads as Turtle.
inline bool isTurtle(const QString &text) {
    if (text.trimmed().isEmpty())
        return false;
    rdf::Graph graph;
    try {
        graph.parseTurtle(text.toStdString());
    } catch (const rdf::Error &) {
        return false;
    }
    return true;
}

// The marker in the name of a damaged file that the setup moved aside.
inline const QString asideMarker = QStringLiteral(".unreadable-");

// Checks that the pod is whole (see the top of this file), reading each
// folder and file once. Files moved aside ("<name>.unreadable-<time>") are
// allowed beside the others only when asides is given; it then receives their
// paths under the pod root.
inline void verifyWholePod(const solid_oidc::AuthData &auth, const QString &webId,
                           const FormInput &input, QStringList *asides = nullptr) {
    for (auto it = expectedListings().cbegin(); it != expectedListings().cend(); ++it) {
        QStringList expected = it.value();
        expected.sort();
        QStringList listed = listing(auth, models::layout::podUrl(webId, it.key()));
        if (asides) {
            for (const QString &name : listed.filter(asideMarker))
                asides->append(it.key() + name);
            listed.removeIf([](const QString &name) { return name.contains(asideMarker); });
        }
        QCOMPARE(listed, expected);
    }
    QHash<QString, QString> texts; // by name
    models::InitialFileValues aclValues;
    aclValues.webId = webId;
    for (const models::layout::LayoutFile &file : models::layout::files()) {
        const QString url = models::layout::podUrl(webId, file.path());
        const QString text = readAs(auth, url);
        QVERIFY2(isTurtle(text), qPrintable(file.path()));
        if (file.isAcl())
            QCOMPARE(text, models::initialFileBody(file.name, url, aclValues));
        texts.insert(file.name, text);
    }
    const QString encKeys = texts.value(models::layout::file::encKeys);
    QCOMPARE(models::EncProfile(encKeys).getEncKeyHash(), models::keyCheckValue(input.key));
    const auto pubKeyOf = [&](const char *name, const char *predicate) {
        return models::getFileContent(texts.value(name)).value(predicate).value;
    };
    const auto mainKey = storedPrivateKey(encKeys, "prvKey", "ivz", input.key);
    const auto transferKey =
        storedPrivateKey(encKeys, "fileTransPrvKey", "fileTransIvz", input.key);
    QVERIFY(!mainKey.isNull());
    QVERIFY(!transferKey.isNull());
    QCOMPARE(pubKeyOf(models::layout::file::publicKey, "pubKey"),
             models::dividePubKeyStr(QString::fromLatin1(mainKey.publicKeyPem())));
    QCOMPARE(pubKeyOf(models::layout::file::fileTransferPublicKey, "fileTransPubKey"),
             models::dividePubKeyStr(QString::fromLatin1(transferKey.publicKeyPem())));
    const QHash<QString, QString> bodies = initialBodies(input, auth);
    for (const QString &name : models::layout::encryptedDataFiles())
        QCOMPARE(decryptDataText(texts.value(models::layout::file::indKeys), texts.value(name),
                                 name, input.key),
                 bodies.value(name));
}

} // namespace plovar::test
