#include "solid_oidc/ordered_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace solid_oidc {

namespace {

// QJsonDocument writes only objects and arrays; a value is written as the one
// element of an array, without the brackets.
QByteArray valueJson(const QJsonValue &value) {
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

} // namespace

OrderedJsonObject::OrderedJsonObject(std::initializer_list<QPair<QString, QJsonValue>> members) {
    for (const auto &member : members)
        insert(member.first, member.second);
}

void OrderedJsonObject::insert(const QString &key, const QJsonValue &value) {
    for (auto &member : m_members) {
        if (member.first == key) {
            member.second = value;
            return;
        }
    }
    m_members.append({key, value});
}

bool OrderedJsonObject::contains(const QString &key) const {
    for (const auto &member : m_members) {
        if (member.first == key)
            return true;
    }
    return false;
}

QJsonValue OrderedJsonObject::value(const QString &key) const {
    for (const auto &member : m_members) {
        if (member.first == key)
            return member.second;
    }
    return QJsonValue(QJsonValue::Undefined);
}

QStringList OrderedJsonObject::keys() const {
    QStringList result;
    for (const auto &member : m_members)
        result.append(member.first);
    return result;
}

QByteArray OrderedJsonObject::toJson() const {
    QByteArray text("{");
    for (qsizetype i = 0; i < m_members.size(); ++i) {
        if (i > 0)
            text += ',';
        text += valueJson(m_members[i].first) + ':' + valueJson(m_members[i].second);
    }
    return text + '}';
}

} // namespace solid_oidc
