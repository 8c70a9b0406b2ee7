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

// Whole seconds that a count, a date and a sum of the two can hold: about
// 285 million years either way.
constexpr qint64 maxSeconds = qint64(1) << 53;

// The seconds of a JSON number or decimal text, rounded; nothing when it is
// neither or lies beyond maxSeconds.
std::optional<qint64> seconds(const QJsonValue &value) {
    qint64 result = 0;
    if (value.isDouble()) {
        const double number = value.toDouble();
        if (!std::isfinite(number) || std::fabs(number) > double(maxSeconds))
            return std::nullopt;
        result = std::llround(number);
    } else if (value.isString()) {
        bool ok = false;
        result = value.toString().toLongLong(&ok);
        if (!ok)
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    if (result > maxSeconds || result < -maxSeconds)
        return std::nullopt;
    return result;
}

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
    return remembered<QDateTime>(m_converted, key, m_json.value(key),
                                 [](const QJsonValue &value) -> std::optional<QDateTime> {
                                     const std::optional<qint64> since =
                                         value.isDouble() ? seconds(value) : std::nullopt;
                                     if (!since)
                                         return std::nullopt;
                                     return QDateTime::fromSecsSinceEpoch(*since).toLocalTime();
                                 });
}

std::optional<std::chrono::seconds> JsonRecord::duration(const QString &key) const {
    const std::optional<qint64> count = seconds(m_json.value(key));
    if (!count)
        return std::nullopt;
    return std::chrono::seconds(*count);
}

} // namespace solid_oidc
