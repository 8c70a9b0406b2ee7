#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

namespace solid_oidc {

// A JSON object that keeps its members in insertion order. QJsonObject sorts
// its keys; proofs and registration bodies are written in a fixed order.
class OrderedJsonObject {
public:
    OrderedJsonObject() = default;
    OrderedJsonObject(std::initializer_list<QPair<QString, QJsonValue>> members);

    // Sets a member; an existing member keeps its place.
    void insert(const QString &key, const QJsonValue &value);
    bool contains(const QString &key) const;
    QJsonValue value(const QString &key) const;
    QStringList keys() const;
    bool isEmpty() const { return m_members.isEmpty(); }

    // Compact JSON text with the members in order. Nested objects and arrays
    // are written as QJsonDocument writes them.
    QByteArray toJson() const;

private:
    QList<QPair<QString, QJsonValue>> m_members;
};

} // namespace solid_oidc
