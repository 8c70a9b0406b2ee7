#include "models/rdf/permission_log.h"

#include "models/common/pod_error.h"
#include "models/rdf/readers.h"
#include "rdf/turtle_access.h"

#include <rdf_graph/error.h>
#include <rdf_graph/graph.h>

#include <QDate>
#include <QSet>
#include <QTime>

#include <algorithm>
#include <future>

namespace models {

namespace {

using detail::graphText;

// The name after the "#", or "" without one.
std::string_view nameAfterHash(std::string_view iri) {
    const std::size_t hash = iri.find('#');
    return hash == std::string_view::npos ? std::string_view() : iri.substr(hash + 1);
}

int digits(QStringView text) {
    int value = 0;
    for (QChar c : text)
        value = value * 10 + (c.unicode() - u'0');
    return value;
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

// The first bidirectional control of the text, or -1. Most texts hold only
// characters below the first of them.
qsizetype firstBidiControl(QStringView text) {
    const char16_t *begin = text.utf16();
    const char16_t *end = begin + text.size();
    for (const char16_t *c = begin; c != end; ++c) {
        if (*c >= 0x061C && isBidiControl(*c))
            return c - begin;
    }
    return -1;
}

// Detail parts start at the seventh.
constexpr qsizetype detailsPart = 6;

// The records of the values that can be shown, in the values' order.
QList<PermissionRecord> recordsOf(const QStringList &values, qsizetype from, qsizetype to) {
    QList<PermissionRecord> records;
    records.reserve(to - from);
    for (qsizetype i = from; i < to; ++i) {
        PermissionRecord record = permissionRecord(values.at(i));
        if (isPermissionRecord(record))
            records.append(std::move(record));
    }
    return records;
}

// The same for all values: a long log's are taken apart in two halves on two
// threads at once, the longest step after the parse.
QList<PermissionRecord> recordsOf(const QStringList &values) {
    constexpr qsizetype worthASecondThread = 4096;
    if (values.size() < worthASecondThread)
        return recordsOf(values, 0, values.size());
    const qsizetype half = values.size() / 2;
    std::future<QList<PermissionRecord>> second = std::async(
        std::launch::async, [&values, half] { return recordsOf(values, half, values.size()); });
    QList<PermissionRecord> records = recordsOf(values, 0, half);
    records.append(second.get());
    return records;
}

// The "log" literals of a parsed log, in file order.
QStringList logValues(const rdf::Graph &graph) {
    QStringList values;
    values.reserve(qsizetype(graph.triples().size()));
    for (const rdf::Triple &triple : graph.triples()) {
        if (!triple.obj.isLiteral() || nameAfterHash(triple.pre.value()) != "log" ||
            nameAfterHash(triple.sub.value()).empty())
            continue;
        values.append(graphText(triple.obj.value()));
    }
    return values;
}

// Reads the end of a log under the declarations, from the first line at
// which a statement starts, into a graph. The end is copied once: each line
// tried gets the declarations written just before it, over the bytes of the
// lines before, which are not read.
rdf::Graph readTail(const QByteArray &declarations, const QByteArray &tail) {
    // The writer of the pod keeps line breaks inside strings escaped, so a
    // statement starts at some line start; a line that continues a statement
    // fails within its first tokens.
    constexpr int triedLines = 64;
    const qsizetype room = declarations.size();
    QByteArray text(room + tail.size(), Qt::Uninitialized);
    std::copy(tail.begin(), tail.end(), text.begin() + room);
    qsizetype start = tail.indexOf('\n');
    for (int tried = 0; start >= 0 && tried < triedLines; ++tried) {
        // The line starts at tail[start + 1], which is text[room + start + 1].
        const qsizetype from = start + 1;
        std::copy(declarations.begin(), declarations.end(), text.begin() + from);
        try {
            rdf::Graph read;
            read.parseTurtle(
                std::string_view(text.constData() + from, std::size_t(text.size() - from)), {},
                logParseOptions());
            return read;
        } catch (const rdf::Error &) {
            start = tail.indexOf('\n', start + 1);
        }
    }
    throw ReaderError(QStringLiteral("The end of the log holds no readable statement."));
}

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
    return permissionLogValuesUtf8(turtle.toUtf8());
}

QStringList permissionLogValuesUtf8(const QByteArray &turtle) {
    if (turtle.trimmed().isEmpty())
        return {};
    rdf::Graph graph;
    try {
        graph.parseTurtle(std::string_view(turtle.constData(), std::size_t(turtle.size())), {},
                          logParseOptions());
    } catch (const rdf::Error &error) {
        throw ReaderError(QString::fromUtf8(error.what()));
    }
    return logValues(graph);
}

QString withVisibleBidiControls(const QString &text) {
    const qsizetype first = firstBidiControl(text);
    if (first < 0)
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
    // The first six parts end at a ";"; the rest, ";"s and all, is the details.
    PermissionRecord parts;
    parts.reserve(detailsPart + 1);
    qsizetype start = 0;
    while (parts.size() < detailsPart) {
        const qsizetype end = value.indexOf(QLatin1Char(';'), start);
        if (end < 0)
            break;
        parts.append(value.mid(start, end - start));
        start = end + 1;
    }
    parts.append(value.mid(start));
    if (firstBidiControl(value) >= 0) {
        for (QString &part : parts)
            part = withVisibleBidiControls(part);
    }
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
    const QStringView view(stamp);
    return QDate::isValid(digits(view.left(4)), digits(view.mid(4, 2)), digits(view.mid(6, 2))) &&
           QTime::isValid(digits(view.mid(9, 2)), digits(view.mid(11, 2)), digits(view.mid(13, 2)));
}

PermissionLogByDate groupPermissionLog(const QString &turtle) {
    return groupPermissionLog(turtle, -1, nullptr);
}

PermissionLogByDate groupPermissionLog(const QString &turtle, qsizetype maxRecords,
                                       bool *leftOut) {
    return groupPermissionLogUtf8(turtle.toUtf8(), maxRecords, leftOut);
}

PermissionLogByDate groupPermissionLogUtf8(const QByteArray &turtle, qsizetype maxRecords,
                                           bool *leftOut) {
    return groupPermissionLogValues(permissionLogValuesUtf8(turtle), maxRecords, leftOut);
}

PermissionLogByDate groupPermissionLogValues(QStringList values, qsizetype maxRecords,
                                             bool *leftOut) {
    // A value holds its date, so values of two days never compare equal:
    // one set of the values seen serves every day. The same value is the
    // same record, so a copy is dropped before it is taken apart.
    QSet<QString> seen;
    seen.reserve(values.size());
    values.removeIf([&seen](const QString &value) {
        const qsizetype before = seen.size();
        seen.insert(value);
        return seen.size() == before;
    });
    const QList<PermissionRecord> records = recordsOf(values);
    const bool cut = maxRecords >= 0 && records.size() > maxRecords;
    if (leftOut)
        *leftOut = cut;
    PermissionLogByDate byDate;
    // Entries come mostly in the order of their days: the label of the day
    // before serves again (and is shared, not made anew).
    QStringView lastDay;
    QString lastLabel;
    PermissionLogByDate::Day *day = nullptr;
    for (qsizetype i = cut ? records.size() - maxRecords : 0; i < records.size(); ++i) {
        const QString &stamp = records.at(i).first();
        const QStringView dayText = QStringView(stamp).left(8);
        if (!day || dayText != lastDay) {
            lastLabel = divideDateTime(stamp, QStringLiteral("date"));
            lastDay = dayText;
            day = &byDate[lastLabel];
        }
        day->append(records.at(i));
    }
    return byDate;
}

QByteArray permissionLogDeclarations(const QByteArray &head) {
    QByteArray declarations;
    for (const QByteArray &line : head.split('\n')) {
        const QByteArray word = line.trimmed().split(' ').value(0).toLower();
        if (word == "@prefix" || word == "@base" || word == "prefix" || word == "base")
            declarations += line + '\n';
        else if (!line.trimmed().isEmpty() && !line.trimmed().startsWith('#'))
            break;
    }
    return declarations;
}

QStringList permissionLogTailValues(const QByteArray &declarations, const QByteArray &tail) {
    return logValues(readTail(declarations, tail));
}

} // namespace models
