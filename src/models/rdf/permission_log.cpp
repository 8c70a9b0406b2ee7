#include "models/rdf/permission_log.h"

#include "models/common/pod_error.h"
#include "models/rdf/readers.h"

#include <rdf_graph/error.h>
#include <rdf_graph/graph.h>

#include <QDate>
#include <QSet>
#include <QTime>

namespace models {

namespace {

QString text(std::string_view value) {
    return QString::fromUtf8(value.data(), qsizetype(value.size()));
}

// The name after the "#", or "" without one.
QString nameAfterHash(const QString &iri) {
    const qsizetype hash = iri.indexOf(QLatin1Char('#'));
    return hash < 0 ? QString() : iri.mid(hash + 1);
}

rdf::ParseOptions logParseOptions() {
    rdf::ParseOptions options;
    // Anyone may append: one blank node must not make the whole log unreadable.
    options.skipBlankNodeStatements = true;
    return options;
}

bool isBidiControl(char16_t c) {
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

// Detail parts start at the seventh.
constexpr qsizetype detailsPart = 6;

} // namespace

PermissionLogByDate::PermissionLogByDate(std::initializer_list<Entry> days) {
    for (const Entry &day : days)
        insert(day.first, day.second);
}

void PermissionLogByDate::insert(const QString &date, Day records) {
    (*this)[date] = std::move(records);
}

PermissionLogByDate::Day &PermissionLogByDate::operator[](const QString &date) {
    const auto found = m_index.constFind(date);
    if (found != m_index.constEnd())
        return m_days[*found].second;
    m_index.insert(date, m_days.size());
    m_days.append({date, Day()});
    return m_days.last().second;
}

const PermissionLogByDate::Day *PermissionLogByDate::find(const QString &date) const {
    const auto found = m_index.constFind(date);
    return found == m_index.constEnd() ? nullptr : &m_days.at(*found).second;
}

PermissionLogByDate::Day PermissionLogByDate::value(const QString &date) const {
    const Day *day = find(date);
    return day ? *day : Day();
}

QStringList PermissionLogByDate::keys() const {
    QStringList dates;
    dates.reserve(m_days.size());
    for (const Entry &day : m_days)
        dates.append(day.first);
    return dates;
}

qsizetype PermissionLogByDate::recordCount() const {
    qsizetype count = 0;
    for (const Entry &day : m_days)
        count += day.second.size();
    return count;
}

QStringList permissionLogValues(const QString &turtle) {
    if (turtle.trimmed().isEmpty())
        return {};
    rdf::Graph graph;
    try {
        graph.parseTurtle(turtle.toStdString(), {}, logParseOptions());
    } catch (const rdf::Error &error) {
        throw ReaderError(QString::fromUtf8(error.what()));
    }
    QStringList values;
    for (const rdf::Triple &triple : graph.triples()) {
        if (!triple.obj.isLiteral() || nameAfterHash(text(triple.pre.value())) != u"log")
            continue;
        if (nameAfterHash(text(triple.sub.value())).isEmpty())
            continue;
        values.append(text(triple.obj.value()));
    }
    return values;
}

QString withVisibleBidiControls(const QString &text) {
    qsizetype first = 0;
    while (first < text.size() && !isBidiControl(text.at(first).unicode()))
        ++first;
    if (first == text.size())
        return text;
    QString shown = text.left(first);
    for (qsizetype i = first; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (isBidiControl(c))
            shown += QStringLiteral("[U+%1]").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
        else
            shown += text.at(i);
    }
    return shown;
}

PermissionRecord permissionRecord(const QString &value) {
    PermissionRecord parts = value.split(QLatin1Char(';'));
    if (parts.size() > detailsPart + 1) {
        parts[detailsPart] = parts.mid(detailsPart).join(QLatin1Char(';'));
        parts.resize(detailsPart + 1);
    }
    for (QString &part : parts)
        part = withVisibleBidiControls(part);
    return parts;
}

bool isPermissionRecord(const PermissionRecord &record) {
    if (record.size() < 7)
        return false;
    const QString &stamp = record.first();
    if (stamp.size() != 15 || stamp.at(8) != u'T')
        return false;
    for (qsizetype i = 0; i < stamp.size(); ++i) {
        if (i != 8 && !(stamp.at(i) >= u'0' && stamp.at(i) <= u'9'))
            return false;
    }
    // Day and clock time apart: a local time that a clock change skips is
    // still a time someone wrote down.
    return QDate::fromString(stamp.left(8), QStringLiteral("yyyyMMdd")).isValid() &&
           QTime::fromString(stamp.mid(9), QStringLiteral("HHmmss")).isValid();
}

PermissionLogByDate groupPermissionLog(const QString &turtle) {
    return groupPermissionLog(turtle, -1, nullptr);
}

PermissionLogByDate groupPermissionLog(const QString &turtle, qsizetype maxRecords,
                                       bool *leftOut) {
    // A record's date label comes from its own first part, so records of two
    // days never compare equal: one set of the records seen serves every day.
    QList<PermissionRecord> records;
    QSet<PermissionRecord> seen;
    for (const QString &value : permissionLogValues(turtle)) {
        PermissionRecord record = permissionRecord(value);
        if (!isPermissionRecord(record) || seen.contains(record))
            continue;
        seen.insert(record);
        records.append(std::move(record));
    }
    const bool cut = maxRecords >= 0 && records.size() > maxRecords;
    if (leftOut)
        *leftOut = cut;
    PermissionLogByDate byDate;
    for (qsizetype i = cut ? records.size() - maxRecords : 0; i < records.size(); ++i)
        byDate[divideDateTime(records.at(i).first(), QStringLiteral("date"))].append(records.at(i));
    return byDate;
}

QString permissionLogTail(const QByteArray &head, const QByteArray &tail) {
    // The declarations the head opens with.
    QByteArray declarations;
    for (const QByteArray &line : head.split('\n')) {
        const QByteArray word = line.trimmed().split(' ').value(0).toLower();
        if (word == "@prefix" || word == "@base" || word == "prefix" || word == "base")
            declarations += line + '\n';
        else if (!line.trimmed().isEmpty() && !line.trimmed().startsWith('#'))
            break;
    }
    // The writer of the pod keeps line breaks inside strings escaped, so a
    // statement starts at some line start; a line that continues a statement
    // fails within its first tokens.
    constexpr int triedLines = 64;
    qsizetype start = tail.indexOf('\n');
    for (int tried = 0; start >= 0 && tried < triedLines; ++tried) {
        const QByteArray text = declarations + tail.mid(start + 1);
        try {
            rdf::Graph graph;
            graph.parseTurtle(text.toStdString(), {}, logParseOptions());
            return QString::fromUtf8(text);
        } catch (const rdf::Error &) {
            start = tail.indexOf('\n', start + 1);
        }
    }
    throw ReaderError(QStringLiteral("The end of the log holds no readable statement."));
}

} // namespace models
