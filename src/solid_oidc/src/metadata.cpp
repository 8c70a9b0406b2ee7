#include "solid_oidc/metadata.h"

#include <cmath>

namespace solid_oidc {

std::optional<QString> JsonRecord::text(const QString &key) const {
    const QJsonValue value = m_json.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

namespace {

// The member converted once and remembered, also when it does not convert.
template<typename T, typename Convert>
std::optional<T> remembered(QHash<QString, QVariant> &cache, const QString &key,
                            const QJsonValue &value, Convert convert) {
    const auto known = cache.constFind(key);
    if (known != cache.constEnd())
        return known->isNull() ? std::nullopt : std::optional(known->value<T>());
    const std::optional<T> result = convert(value);
    cache.insert(key, result ? QVariant::fromValue(*result) : QVariant());
    return result;
}

} // namespace

std::optional<QUrl> JsonRecord::uri(const QString &key) const {
    return remembered<QUrl>(m_converted, key, m_json.value(key),
                            [](const QJsonValue &value) -> std::optional<QUrl> {
                                const QUrl url(value.toString(), QUrl::StrictMode);
                                if (!value.isString() || !url.isValid())
                                    return std::nullopt;
                                return url;
                            });
}

std::optional<QDateTime> JsonRecord::time(const QString &key) const {
    return remembered<QDateTime>(
        m_converted, key, m_json.value(key),
        [](const QJsonValue &value) -> std::optional<QDateTime> {
            if (!value.isDouble())
                return std::nullopt;
            return QDateTime::fromSecsSinceEpoch(std::llround(value.toDouble())).toLocalTime();
        });
}

std::optional<std::chrono::seconds> JsonRecord::duration(const QString &key) const {
    const QJsonValue value = m_json.value(key);
    if (value.isDouble())
        return std::chrono::seconds(std::llround(value.toDouble()));
    if (value.isString()) {
        bool ok = false;
        const qint64 seconds = value.toString().toLongLong(&ok);
        if (ok)
            return std::chrono::seconds(seconds);
    }
    return std::nullopt;
}

} // namespace solid_oidc
