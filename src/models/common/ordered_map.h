#pragma once

#include <QList>
#include <QString>

#include <utility>

namespace models {

// A map from text keys that keeps the order in which keys were first set.
// Setting a key that is present keeps its place. For the handful of entries
// the app's maps hold, a linear lookup is all that is needed.
template<typename V>
class OrderedMap {
public:
    using Entry = std::pair<QString, V>;
    using const_iterator = typename QList<Entry>::const_iterator;

    OrderedMap() = default;
    OrderedMap(std::initializer_list<Entry> entries) {
        for (const Entry &entry : entries)
            insert(entry.first, entry.second);
    }

    void insert(const QString &key, V value) {
        if (V *slot = find(key))
            *slot = std::move(value);
        else
            m_entries.append({key, std::move(value)});
    }

    // The value under the key, made with its default when missing.
    V &operator[](const QString &key) {
        if (V *slot = find(key))
            return *slot;
        m_entries.append({key, V()});
        return m_entries.last().second;
    }

    bool contains(const QString &key) const { return find(key) != nullptr; }
    V value(const QString &key, const V &fallback = V()) const {
        const V *slot = find(key);
        return slot ? *slot : fallback;
    }

    QStringList keys() const {
        QStringList result;
        result.reserve(m_entries.size());
        for (const Entry &entry : m_entries)
            result.append(entry.first);
        return result;
    }

    qsizetype size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    void clear() { m_entries.clear(); }

    const_iterator begin() const { return m_entries.cbegin(); }
    const_iterator end() const { return m_entries.cend(); }

    bool operator==(const OrderedMap &other) const { return m_entries == other.m_entries; }
    bool operator!=(const OrderedMap &other) const { return !(*this == other); }

private:
    V *find(const QString &key) {
        for (Entry &entry : m_entries) {
            if (entry.first == key)
                return &entry.second;
        }
        return nullptr;
    }
    const V *find(const QString &key) const { return const_cast<OrderedMap *>(this)->find(key); }

    QList<Entry> m_entries;
};

} // namespace models
