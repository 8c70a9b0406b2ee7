#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace models {

// A map from text keys that keeps the order in which keys were first set.
// Setting a key that is present keeps its place. Lookups go through a hash of
// the keys, so a map of a few thousand readings costs no more per key than
// one of a handful; reading a map never changes it, so copies may be read
// from several threads at once.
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
            append(key, std::move(value));
    }

    // The value under the key, made with its default when missing.
    V &operator[](const QString &key) {
        if (V *slot = find(key))
            return *slot;
        append(key, V());
        return m_entries.last().second;
    }

    bool contains(const QString &key) const { return m_index.contains(key); }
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
    void clear() {
        m_entries.clear();
        m_index.clear();
    }
    void reserve(qsizetype size) {
        m_entries.reserve(size);
        m_index.reserve(size);
    }

    const_iterator begin() const { return m_entries.cbegin(); }
    const_iterator end() const { return m_entries.cend(); }

    bool operator==(const OrderedMap &other) const { return m_entries == other.m_entries; }
    bool operator!=(const OrderedMap &other) const { return !(*this == other); }

private:
    void append(const QString &key, V value) {
        m_index.insert(key, m_entries.size());
        m_entries.append({key, std::move(value)});
    }
    V *find(const QString &key) {
        const auto it = m_index.constFind(key);
        return it == m_index.cend() ? nullptr : &m_entries[*it].second;
    }
    const V *find(const QString &key) const {
        const auto it = m_index.constFind(key);
        return it == m_index.cend() ? nullptr : &m_entries.at(*it).second;
    }

    QList<Entry> m_entries;
    QHash<QString, qsizetype> m_index; // key -> its place in m_entries
};

} // namespace models
