#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <utility>

// The permission log (solid-health/logs/permissions-log.ttl): the actions on
// the patient's resources that other parties record. Anyone may append to it,
// so every entry is checked before it is shown, and nothing in it is taken as
// proof of who wrote it.
namespace models {

// One record: the ";"-separated parts of an entry's "log" value, in this
// order: date-time ("yyyyMMddTHHmmss", local time), resource URL, owner
// WebID, action, actor WebID, recipient WebID, details. A details text may
// hold ";" itself: everything after the sixth ";" is the details.
using PermissionRecord = QStringList;

// Date label ("05 March 2024") -> the records of that day: days in the order
// they first appear in the file, records in file order. A log may name a
// great many days (anyone may append to it), so a day is found by its hash.
class PermissionLogByDate {
public:
    using Day = QList<PermissionRecord>;
    using Entry = std::pair<QString, Day>;
    using const_iterator = QList<Entry>::const_iterator;

    PermissionLogByDate() = default;
    PermissionLogByDate(std::initializer_list<Entry> days);

    // Sets the day's records; a day that is there keeps its place.
    void insert(const QString &date, Day records);
    // The day's records, made empty at the end when the day is new.
    Day &operator[](const QString &date);
    // The day's records, or nullptr.
    const Day *find(const QString &date) const;
    bool contains(const QString &date) const { return find(date) != nullptr; }
    Day value(const QString &date) const;

    QStringList keys() const;
    qsizetype size() const { return m_days.size(); }
    bool isEmpty() const { return m_days.isEmpty(); }
    // The records of every day.
    qsizetype recordCount() const;

    const_iterator begin() const { return m_days.cbegin(); }
    const_iterator end() const { return m_days.cend(); }

    bool operator==(const PermissionLogByDate &other) const { return m_days == other.m_days; }
    bool operator!=(const PermissionLogByDate &other) const { return !(*this == other); }

private:
    QList<Entry> m_days;
    QHash<QString, qsizetype> m_index;
};

// The "log" literals of the log's entries in file order: every triple whose
// subject carries a name after "#" and whose predicate's name after "#" is
// "log". Each value counts, also a second one on the same subject, so that
// an appended entry can never replace another. Statements about blank nodes
// are passed over. Raises ReaderError for a text that is not Turtle; the
// empty text has no entries.
QStringList permissionLogValues(const QString &turtle);
// The same for the text in UTF-8, as read.
QStringList permissionLogValuesUtf8(const QByteArray &turtle);

// The text with every bidirectional control character (U+061C, U+200E,
// U+200F, U+202A-U+202E, U+2066-U+2069) written as a visible mark such as
// "[U+202E]", so that a text cannot be drawn in another order than it is
// stored: "\u202Ecinilc" shows as "[U+202E]cinilc", never as "clinic".
QString withVisibleBidiControls(const QString &text);

// A "log" value as a record: split at ";", the parts from the seventh on
// joined back with ";" as the details, each part with its bidirectional
// controls made visible. A value of fewer than seven parts keeps them all.
PermissionRecord permissionRecord(const QString &value);

// Whether a record can be shown: seven parts or more, the first a real
// date-time in the form "yyyyMMddTHHmmss".
bool isPermissionRecord(const PermissionRecord &record);

// The log's records grouped by their date label; records that are no
// permission record are left out, and a record that comes again on the same
// day is kept once. Raises ReaderError for a text that is not Turtle.
PermissionLogByDate groupPermissionLog(const QString &turtle);

// The same, keeping only the last `maxRecords` distinct records of the file
// (all when it is negative); `leftOut` tells whether older ones were dropped.
PermissionLogByDate groupPermissionLog(const QString &turtle, qsizetype maxRecords,
                                       bool *leftOut);
// The same for the text in UTF-8, as read.
PermissionLogByDate groupPermissionLogUtf8(const QByteArray &turtle, qsizetype maxRecords,
                                           bool *leftOut);

// The same for the log's "log" values (permissionLogValues).
PermissionLogByDate groupPermissionLogValues(QStringList values, qsizetype maxRecords,
                                             bool *leftOut);

// The most records the permission log page shows: the newest ones.
inline constexpr qsizetype maxShownPermissionRecords = 100000;

// The prefix and base declarations that a log's head opens with, one a line.
QByteArray permissionLogDeclarations(const QByteArray &head);
// The "log" values (permissionLogValues) of a log's end, read apart from its
// head: under the declarations, from the first line at which a statement
// starts (the end was cut at some byte, maybe inside a statement), parsed
// once. Raises ReaderError when no line of the end starts a readable text.
QStringList permissionLogTailValues(const QByteArray &declarations, const QByteArray &tail);

} // namespace models
