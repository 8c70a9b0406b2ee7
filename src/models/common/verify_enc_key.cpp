#include "models/common/verify_enc_key.h"

#include "common/pod_request.h"
#include "models/common/pod_layout.h"
#include "models/common/rest_api.h"
#include "models/main/secure_key.h"
#include "models/rdf/readers.h"

namespace models {

QFuture<bool> verifyEncKey(const QString &key, const solid_oidc::AuthData &authData) {
    return detail::guarded<bool>([&] {
        const QString checkValue = keyCheckValue(key);
        const RsaInfoAccessToken credentials = getRsaInfoAccessToken(authData);
        const QString url =
            layout::podUrl(webIdFromAccessToken(credentials.accessToken), layout::encKeysPath());
        return fetchVersioned(authData, url).then([checkValue](const VersionedText &read) {
            if (read.status != 200 || read.text.isEmpty())
                throw ReadError(QLatin1String(message::fetchFileFailed), read.status);
            const OrderedMap<SubjectValue> values = getFileContent(read.text);
            if (!values.contains(QStringLiteral("encKey")))
                throw KeyError(QStringLiteral("The key check file holds no key check value."));
            return values.value(QStringLiteral("encKey")).value == checkValue;
        });
    });
}

} // namespace models
