#include "models/rdf/permission_log.h"

#include "models/common/pod_error.h"
#include "models/rdf/readers.h"

#include <rdf_graph/error.h>
#include <rdf_graph/graph.h>

#include <QDate>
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

} // namespace

QStringList permissionLogValues(const QString &turtle) {
    if (turtle.trimmed().isEmpty())
        return {};
    rdf::Graph graph;
    rdf::ParseOptions options;
    // Anyone may append: one blank node must not make the whole log unreadable.
    options.skipBlankNodeStatements = true;
    try {
        graph.parseTurtle(turtle.toStdString(), {}, options);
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
    PermissionLogByDate byDate;
    for (const QString &value : permissionLogValues(turtle)) {
        const PermissionRecord record = value.split(QLatin1Char(';'));
        if (!isPermissionRecord(record))
            continue;
        QList<PermissionRecord> &day = byDate[divideDateTime(record.first(), "date")];
        if (!day.contains(record))
            day.append(record);
    }
    return byDate;
}

} // namespace models
