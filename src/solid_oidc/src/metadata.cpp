#include "solid_oidc/metadata.h"

#include <QJsonArray>
#include <QTimeZone>

#include <cmath>

namespace solid_oidc {

std::optional<QString> JsonRecord::text(const QString &key) const {
    const QJsonValue value = m_json.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<QUrl> JsonRecord::uri(const QString &key) const {
    const auto cached = m_converted.constFind(key);
    if (cached != m_converted.constEnd())
        return cached->isNull() ? std::nullopt : std::optional(cached->toUrl());
    const QJsonValue value = m_json.value(key);
    std::optional<QUrl> result;
    if (value.isString()) {
        const QUrl url(value.toString(), QUrl::StrictMode);
        if (url.isValid())
            result = url;
    }
    m_converted.insert(key, result ? QVariant(*result) : QVariant());
    return result;
}

std::optional<QStringList> JsonRecord::textList(const QString &key) const {
    const QJsonValue value = m_json.value(key);
    if (!value.isArray())
        return std::nullopt;
    QStringList list;
    for (const QJsonValue &item : value.toArray()) {
        if (!item.isString())
            return std::nullopt;
        list.append(item.toString());
    }
    return list;
}

std::optional<QDateTime> JsonRecord::time(const QString &key) const {
    const auto cached = m_converted.constFind(key);
    if (cached != m_converted.constEnd())
        return cached->isNull() ? std::nullopt : std::optional(cached->toDateTime());
    const QJsonValue value = m_json.value(key);
    std::optional<QDateTime> result;
    if (value.isDouble())
        result = QDateTime::fromSecsSinceEpoch(std::llround(value.toDouble())).toLocalTime();
    m_converted.insert(key, result ? QVariant(*result) : QVariant());
    return result;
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
