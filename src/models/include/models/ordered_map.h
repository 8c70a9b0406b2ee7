#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <initializer_list>
#include <utility>

namespace models {

// A map that keeps its keys in first-insertion order. Setting a key that is
// already present keeps its position. QMap would sort the keys, and the
// screens show these maps in the order the pod file gave them.
template<typename Key, typename T>
class OrderedMap {
public:
    using value_type = std::pair<Key, T>;
    using const_iterator = typename QList<value_type>::const_iterator;

    OrderedMap() = default;
    OrderedMap(std::initializer_list<value_type> items) {
        for (const auto &item : items)
            insert(item.first, item.second);
    }

    bool contains(const Key &key) const { return m_index.contains(key); }
    qsizetype size() const { return m_items.size(); }
    bool isEmpty() const { return m_items.isEmpty(); }

    QList<Key> keys() const {
        QList<Key> result;
        result.reserve(m_items.size());
        for (const auto &item : m_items)
            result.append(item.first);
        return result;
    }

    // The value under key, or a default-constructed value.
    T value(const Key &key, const T &fallback = T()) const {
        const auto it = m_index.constFind(key);
        return it == m_index.cend() ? fallback : m_items.at(*it).second;
    }

    // Sets key to value; a new key goes to the end.
    void insert(const Key &key, T value) {
        const auto it = m_index.constFind(key);
        if (it != m_index.cend()) {
            m_items[*it].second = std::move(value);
            return;
        }
        m_index.insert(key, m_items.size());
        m_items.append({key, std::move(value)});
    }

    // The value under key, added at the end when missing.
    T &operator[](const Key &key) {
        auto it = m_index.constFind(key);
        if (it == m_index.cend()) {
            m_index.insert(key, m_items.size());
            m_items.append({key, T()});
            return m_items.last().second;
        }
        return m_items[*it].second;
    }

    // Pointer to the value under key, or nullptr.
    const T *find(const Key &key) const {
        const auto it = m_index.constFind(key);
        return it == m_index.cend() ? nullptr : &m_items.at(*it).second;
    }
    T *find(const Key &key) {
        const auto it = m_index.constFind(key);
        return it == m_index.cend() ? nullptr : &m_items[*it].second;
    }

    const_iterator begin() const { return m_items.cbegin(); }
    const_iterator end() const { return m_items.cend(); }

    // Equal when both hold the same keys in the same order with equal values.
    friend bool operator==(const OrderedMap &a, const OrderedMap &b) {
        return a.m_items == b.m_items;
    }

private:
    QList<value_type> m_items;
    QHash<Key, qsizetype> m_index;
};

// Text to text, in insertion order.
using TextMap = OrderedMap<QString, QString>;

} // namespace models
