#pragma once

// What the pod tests of the encrypted files share: a logged-in owner, waits
// on the pod calls, and plain reads and writes as the owner for seeding and
// checking files.

#include "login.h"
#include "solid_server.h"
#include "wait.h"

#include <models/common/consent_document.h>
#include <models/common/enc_files.h>
#include <models/common/enc_requests.h>
#include <models/common/enc_values.h>
#include <models/common/initial_files.h>
#include <models/common/key_files.h>
#include <models/common/pod_error.h>
#include <models/common/pod_layout.h>
#include <models/common/rest_api.h>
#include <models/main/namespaces.h>
#include <models/main/ontology.h>

#include <QHash>
#include <QTest>

#include <optional>

namespace plovar::test {

// The owner of a pod on the shared test server, logged in.
struct PodOwner {
    Account account;
    solid_oidc::AuthData auth;

    bool logIn(const QString &podName) {
        SolidServer &server = SolidServer::shared();
        account = server.createAccount(podName);
        if (account.webId.isEmpty())
            return false;
        auth = login(server, account);
        return !auth.accessToken.isEmpty();
    }

    const QString &webId() const { return account.webId; }
    QString url(const QString &path) const { return models::layout::podUrl(account.webId, path); }

    QString proof(const QString &fileUrl, const QByteArray &method) const {
        return models::makeProof(models::getRsaInfoAccessToken(auth), fileUrl, method);
    }
    // The text of a pod file ("" when it cannot be read).
    QString read(const QString &path) const {
        const QString fileUrl = url(path);
        return valueOf(models::fetchPrvData(fileUrl, auth.accessToken, proof(fileUrl, "GET")));
    }
    // Writes a whole Turtle file by PUT, over what is there, as another
    // writer would (missing folders are made); "ok" when the server took it.
    QFuture<QString> overwrite(const QString &path, const QString &body) const {
        const QString fileUrl = url(path);
        return models::updatePodFile(fileUrl, proof(fileUrl, "PUT"), auth.accessToken, body);
    }
    QString put(const QString &path, const QString &body) const {
        return valueOf(overwrite(path, body));
    }
    QString remove(const QString &path) const {
        return failureOf(models::deleteItem(auth, url(path)));
    }
};

// A pod set up as the first run leaves it: both key files, the five
// encrypted data files and a consent document under the master key, all
// made here from the security key.
struct SeededPod {
    QString securityKey;
    QHash<QString, QString> records; // the plain record of each data file, by file name
    QList<models::IndKeyMaterial> material;
    std::optional<pod_crypto::RsaPrivateKey> transferKey; // opens the clinic's update files
    QByteArray consentDocument;                           // the "PDF" in the consent document

    // The pod path of a data file.
    static QString pathOf(const QString &fileName) {
        return QStringLiteral("solid-health/") + models::layout::dataFilePath(fileName);
    }
};

// The consent document as the clinic writes it: the PDF's Base64 text under
// the master key.
inline QString consentText(const models::WrappedValue &wrapped) {
    return QStringLiteral("@prefix : <#>.\n@prefix medical: <%1>.\n:me\n    medical:ivz \"%2\";\n"
                          "    medical:encryptVal \"%3\".")
        .arg(models::ns::medicalPredicates(), wrapped.ivz, wrapped.value);
}

inline SeededPod seedPod(const PodOwner &owner, const QString &securityKey) {
    using namespace models;
    SeededPod pod;
    pod.securityKey = securityKey;
    const QString name = QStringLiteral("Ann Example");
    pod.records = {
        {"communicare.ttl", "@prefix sh-data: <https://clinic.example/data#>.\n"
                            "sh-data:AppointmentEntry-1 sh-data:location \"Main clinic\"."},
        {"observations.ttl", genMyCollectiveObsBody({},
                                                    {{"Height", "170"},
                                                     {"Weight", "81"},
                                                     {"WaistCircumference", "90"},
                                                     {"SmokingStatus", "No"},
                                                     {"TimeStamp", "20240101T101010"}},
                                                    name)},
        {"blood-glucose.ttl", bloodGlucoseTemplate()},
        {"profile.ttl", genPrivateProfileBody({{"name", name}, {"address", "1 Shore Road"}},
                                              QStringLiteral("http://localhost/"))},
        {"diary.ttl", QStringLiteral("<#d> <http://purl.org/dc/terms/title> \"Diary\".")},
    };
    const pod_crypto::SecureBytes master = deriveMasterKey(securityKey);
    const auto mainKey = pod_crypto::RsaPrivateKey::generate();
    pod.transferKey = pod_crypto::RsaPrivateKey::generate().value();
    const WrappedValue prv = wrapValue(mainKey.value().toPkcs8Pem().bytes(), master);
    const WrappedValue trans = wrapValue(pod.transferKey->toPkcs8Pem().bytes(), master);
    const QString encKeysUrl = owner.url(layout::encKeysPath());
    if (owner.put(layout::encKeysPath(),
                  genEncKeyBody(keyCheckValue(securityKey), prv.value, prv.ivz, trans.value,
                                trans.ivz, encKeysUrl)) != "ok")
        qFatal("the key check file was not written");
    pod.material = createIndKeys(securityKey, pod.records);
    if (owner.put(layout::indKeysPath(), genIndKeyFileBody(pod.material)) != "ok")
        qFatal("the per-file keys were not written");
    for (const IndKeyMaterial &m : pod.material) {
        const QString envelope =
            encryptedFileEnvelope(dataFileTitle(m.fileName), m.ivz, m.encryptVal, name);
        if (owner.put(pod.pathOf(m.fileName), envelope) != "ok")
            qFatal("a data file was not written");
    }
    pod.consentDocument = QByteArray("%PDF-1.4 consent of Ann Example");
    const WrappedValue consent = wrapValue(pod.consentDocument.toBase64(), master);
    if (owner.put(layout::consentPath(), consentText(consent)) != "ok")
        qFatal("the consent document was not written");
    return pod;
}

// Whether a value of enc-keys.ttl opens with the key to a PEM text.
inline bool opensToPem(const QString &value, const QString &ivz, const QString &key) {
    const auto cipher = pod_crypto::base64Decode(value.toLatin1());
    const auto iv = pod_crypto::base64Decode(ivz.toLatin1());
    if (!cipher || !iv)
        return false;
    const auto plain =
        pod_crypto::aesCbcDecrypt(models::deriveMasterKey(key).bytes(), *iv, *cipher);
    return plain && plain.value().startsWith("-----BEGIN");
}

// The texts of a seeded pod's key files, data files and consent document, as
// the pod holds them now.
struct PodTexts {
    QString encKeys;
    QString indKeys;
    QString consent;
    QHash<QString, QString> dataFiles; // by file name
};

inline PodTexts readPodTexts(const PodOwner &owner) {
    using namespace models;
    PodTexts texts{owner.read(layout::encKeysPath()), owner.read(layout::indKeysPath()),
                   owner.read(layout::consentPath()), {}};
    for (const QString &fileName : layout::encryptedDataFiles())
        texts.dataFiles.insert(fileName, owner.read(SeededPod::pathOf(fileName)));
    return texts;
}

// What of a seeded pod opens with the key: the key check value, both private
// keys, each data file's record and the consent document.
inline QStringList podPartsOpeningWith(const PodTexts &texts, const SeededPod &pod,
                                       const QString &key) {
    using namespace models;
    QStringList open;
    EncKeysValues values;
    try {
        values = readEncKeysValues(texts.encKeys);
    } catch (const PodError &) {
    }
    if (!values.encKey.isEmpty() && values.encKey == keyCheckValue(key))
        open.append(QStringLiteral("check value"));
    if (opensToPem(values.prvKey, values.ivz, key))
        open.append(QStringLiteral("private key"));
    if (opensToPem(values.fileTransPrvKey, values.fileTransIvz, key))
        open.append(QStringLiteral("file-transfer key"));
    for (const QString &fileName : layout::encryptedDataFiles()) {
        try {
            if (decryptIndKeyFile(texts.dataFiles.value(fileName), texts.indKeys, fileName, key) ==
                pod.records.value(fileName))
                open.append(fileName);
        } catch (const PodError &) {
        }
    }
    try {
        if (openConsentDocument(texts.consent, key) == pod.consentDocument)
            open.append(QStringLiteral("consent"));
    } catch (const PodError &) {
    }
    return open;
}

// Refuses the PATCHes with the status, without sending them.
inline models::HttpTransport refusingPatches(int status) {
    return [status](const QByteArray &method, const QUrl &url, const models::HttpHeaders &headers,
                    const QByteArray &body, models::Credentials credentials) {
        if (method == "PATCH")
            return QtFuture::makeReadyFuture(models::HttpReply{status, "refused", {}});
        return models::sendRequest(method, url, headers, body, credentials);
    };
}

} // namespace plovar::test
