#include "models/common/key_change.h"

#include "common/models_logging.h"
#include "common/pod_request.h"
#include "models/common/enc_values.h"
#include "models/common/key_files.h"
#include "models/common/pod_layout.h"
#include "models/common/rest_api.h"
#include "models/rdf/readers.h"

#include <memory>

namespace models {

using detail::guarded;

namespace {

bool isStored(int status) {
    return status >= 200 && status < 300;
}

QString requiredText(const VersionedText &read, const QString &url) {
    if (read.status != 200) {
        qCWarning(lcModels) << "could not read" << url << "for the key change:" << read.status;
        throw PodError(QLatin1String(message::loadFailed));
    }
    return read.text;
}

// The consent document's value under the new key, in its own text: only
// the two quoted values change. Nothing when it holds no value.
std::optional<QString> reencryptConsent(const QString &text, const QString &oldKey,
                                        const QString &newKey) {
    const OrderedMap<QString> values = HealthData(text).getFileInfo();
    const WrappedValue stored{values.value(QStringLiteral("encryptVal")),
                              values.value(QStringLiteral("ivz"))};
    if (stored.value.isEmpty() || stored.ivz.isEmpty())
        return std::nullopt;
    const WrappedValue renewed =
        rewrapValue(stored, deriveMasterKey(oldKey), deriveMasterKey(newKey));
    QString replaced = text;
    for (const auto &[from, to] :
         {std::pair{stored.ivz, renewed.ivz}, std::pair{stored.value, renewed.value}}) {
        const QString quotedFrom = u'"' + from + u'"';
        if (replaced.count(quotedFrom) != 1)
            throw KeyError(QStringLiteral("The consent document's values cannot be replaced."));
        replaced.replace(quotedFrom, u'"' + to + u'"');
    }
    return replaced;
}

KeyChangePlan buildPlan(const QString &oldKey, const QString &newKey, KeyChangeFile encKeys,
                        KeyChangeFile indKeys, std::optional<KeyChangeFile> consent) {
    const EncKeysValues values = readEncKeysValues(encKeys.original);
    if (!values.encKey.isEmpty() && values.encKey != keyCheckValue(oldKey))
        throw KeyError(QStringLiteral("The current security key is not the pod's key."));
    encKeys.replacement = reencryptEncKeys(values, oldKey, newKey, encKeys.url);
    indKeys.replacement =
        updateIndKeyFileBody(reencryptIndKeys(readIndKeyEntries(indKeys.original), oldKey, newKey));
    if (consent) {
        if (const std::optional<QString> text = reencryptConsent(consent->original, oldKey, newKey))
            consent->replacement = *text;
        else
            consent.reset();
    }
    return {std::move(encKeys), std::move(indKeys), std::move(consent)};
}

// The PUT of a text; the status, or 0 when the request got no answer.
struct PutOutcome {
    int status = 0;
    QByteArray etag;
};
QFuture<PutOutcome> putText(const solid_oidc::AuthData &authData, const QString &url,
                            const QString &text, const QByteArray &etag,
                            const HttpTransport &transport) {
    return sendIfMatch(authData, "PUT", url, "text/turtle", text, etag, transport)
        .then([](const HttpReply &reply) {
            return PutOutcome{reply.status, reply.etag};
        })
        .onFailed([url](const std::exception &error) {
            qCWarning(lcModels).noquote()
                << "the PUT of" << logText(url) << "got no answer:" << logText(error.what());
            return PutOutcome{};
        });
}

QFuture<QString> writeOne(const KeyChangeFile &file, const solid_oidc::AuthData &authData,
                          const HttpTransport &transport) {
    return putText(authData, file.url, file.replacement, file.etag, transport)
        .then([url = file.url](const PutOutcome &outcome) {
            if (isStored(outcome.status))
                return QString::fromLatin1(word::ok);
            qCWarning(lcModels) << "the PUT of" << url << "was refused:" << outcome.status;
            return QString::fromLatin1(word::error);
        });
}

// One run of the writes of a key change.
struct KeyChangeRun {
    QList<KeyChangeFile> files;
    QList<QByteArray> writtenEtags; // the version each write made, as the server told
    solid_oidc::AuthData authData;
    HttpTransport transport;
};

// Puts the original texts of the first `count` files back, the last written
// first; answers whether all of them are back.
QFuture<bool> restore(std::shared_ptr<KeyChangeRun> run, qsizetype count) {
    if (count == 0)
        return QtFuture::makeReadyFuture(true);
    const KeyChangeFile &file = run->files.at(count - 1);
    return putText(run->authData, file.url, file.original, run->writtenEtags.value(count - 1),
                   run->transport)
        .then([run, count, url = file.url](const PutOutcome &outcome) {
            const bool back = isStored(outcome.status);
            if (back)
                qCInfo(lcModels) << "put" << url << "back as it was";
            else
                qCCritical(lcModels) << "could not put" << url << "back:" << outcome.status;
            return restore(run, count - 1).then([back](bool others) { return back && others; });
        })
        .unwrap();
}

QFuture<QString> writeFrom(std::shared_ptr<KeyChangeRun> run, qsizetype index) {
    if (index == run->files.size())
        return QtFuture::makeReadyFuture(QString::fromLatin1(word::ok));
    const KeyChangeFile &file = run->files.at(index);
    return putText(run->authData, file.url, file.replacement, file.etag, run->transport)
        .then([run, index, url = file.url](const PutOutcome &outcome) {
            if (isStored(outcome.status)) {
                run->writtenEtags.append(outcome.etag);
                return writeFrom(run, index + 1);
            }
            qCWarning(lcModels) << "the key change's PUT of" << url
                                << "was refused:" << outcome.status;
            // A write that got no answer may have been stored: it goes back too.
            const qsizetype written = outcome.status == 0 ? index + 1 : index;
            return restore(run, written).then([](bool restored) {
                if (!restored)
                    throw PodError(QLatin1String(message::keyChangeUnfinished));
                return QString::fromLatin1(word::error);
            });
        })
        .unwrap();
}

} // namespace

QFuture<KeyChangePlan> prepareKeyChange(const QString &oldKey, const QString &newKey,
                                        const solid_oidc::AuthData &authData, const QString &webId,
                                        const HttpTransport &transport) {
    return guarded<KeyChangePlan>([&] {
        const QString encUrl = layout::podUrl(webId, layout::encKeysPath());
        const QString indUrl = layout::podUrl(webId, layout::indKeysPath());
        const QString consentUrl = layout::podUrl(webId, layout::consentPath());
        return fetchVersioned(authData, encUrl, transport)
            .then([=](const VersionedText &enc) {
                KeyChangeFile encKeys{encUrl, enc.etag, requiredText(enc, encUrl), {}};
                return fetchVersioned(authData, indUrl, transport)
                    .then([=](const VersionedText &ind) {
                        KeyChangeFile indKeys{indUrl, ind.etag, requiredText(ind, indUrl), {}};
                        return fetchVersioned(authData, consentUrl, transport)
                            .then([=](const VersionedText &consentRead) {
                                std::optional<KeyChangeFile> consent;
                                if (consentRead.status != 404)
                                    consent = KeyChangeFile{consentUrl,
                                                            consentRead.etag,
                                                            requiredText(consentRead, consentUrl),
                                                            {}};
                                return buildPlan(oldKey, newKey, encKeys, indKeys, consent);
                            });
                    })
                    .unwrap();
            })
            .unwrap();
    });
}

QFuture<QString> updateEncKeyFile(const KeyChangePlan &plan, const solid_oidc::AuthData &authData,
                                  const HttpTransport &transport) {
    return guarded<QString>([&] { return writeOne(plan.encKeys, authData, transport); });
}

QFuture<QString> updateIndKeyFile(const KeyChangePlan &plan, const solid_oidc::AuthData &authData,
                                  const HttpTransport &transport) {
    return guarded<QString>([&] { return writeOne(plan.indKeys, authData, transport); });
}

QFuture<QString> changeSecurityKey(KeyStore &store, std::shared_ptr<SecureKey> holder,
                                   const QString &oldKey, const QString &newKey,
                                   const solid_oidc::AuthData &authData, const QString &webId,
                                   const HttpTransport &transport) {
    KeyStore *keyStore = &store;
    auto remember = std::make_shared<bool>(false);
    return getEncKeyCheckbox(store, webId)
        .then([=](bool flag) {
            *remember = flag;
            return prepareKeyChange(oldKey, newKey, authData, webId, transport);
        })
        .unwrap()
        .then([=](const KeyChangePlan &plan) {
            auto run = std::make_shared<KeyChangeRun>();
            run->files = {plan.encKeys, plan.indKeys};
            if (plan.consent)
                run->files.append(*plan.consent);
            run->authData = authData;
            run->transport = transport;
            return writeFrom(run, 0);
        })
        .unwrap()
        .then([=](const QString &answer) {
            if (answer != QLatin1String(word::ok))
                return QtFuture::makeReadyFuture(answer);
            // As the key input keeps it: on the device only when the patient
            // asked for that. A key stored before is the old one and goes.
            if (*remember) {
                holder->secureKeyStr.clear();
                return keyStore->write(secureKeyEntry(webId), newKey).then([answer] {
                    return answer;
                });
            }
            holder->secureKeyStr = newKey;
            return keyStore->remove(secureKeyEntry(webId)).then([answer] { return answer; });
        })
        .unwrap();
}

} // namespace models
