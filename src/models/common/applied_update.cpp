/*
 * Turns update time stamps into comparable values and back, and picks them out of a record. On the
 * reading side appliedUpdateMarks collects the valid stamps, appliedUpdateTime takes the latest,
 * and isOlderThanApplied compares an incoming stamp with it. On the writing side appliedUpdateMark
 * limits the stamp and markText gives its text.
 */
#include "models/common/applied_update.h"

#include "models/common/pod_error.h"
#include "models/common/update_files.h"
#include "models/main/namespaces.h"
#include "rdf/turtle_access.h"

#include <rdf_graph/error.h>

#include <QRegularExpression>
#include <QUrl>

namespace models {

namespace {

constexpr const char *stampFormat = "yyyyMMddTHHmmss";

// A stamp as the wall-clock value it writes, zone-less: carried in UTC, so
// that no zone's gap or repeated hour moves or drops it.
std::optional<QDateTime> parseMark(const QString &text) {
    static const QRegularExpression form(QStringLiteral(R"(^\d{8}T\d{6}$)"));
    // The pattern fixes the length, so that the cuts at 8 and 9 fall on either side of the T. It
    // does not check the calendar: 20240230T101500 matches and is turned away by the date check
    // below.
    if (!form.match(text).hasMatch())
        return std::nullopt;
    const QDate date = QDate::fromString(text.left(8), QStringLiteral("yyyyMMdd"));
    const QTime time = QTime::fromString(text.mid(9), QStringLiteral("HHmmss"));
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::UTC);
}

} // namespace

std::optional<QDateTime> updateFileTime(const QString &fileName) {
    const std::optional<UpdateFileEntry> entry = updateFileEntry(fileName);
    if (!entry)
        return std::nullopt;
    return parseFileDateTime(entry->fileDateTime);
}

QDateTime appliedUpdateMark(const QDateTime &stamp, const QDateTime &now) {
    const QDateTime local = now.toLocalTime();
    // The local clock's digits are labelled UTC, not converted, to be comparable with the stamps.
    const QDateTime nowOnTheClock(local.date(), local.time(), Qt::UTC);
    // With the clock at 10:00 on 2 March, a stamp of 09:00 on 3 March is kept, while one of 11:00
    // on 3 March becomes 10:00 on 2 March.
    return stamp > nowOnTheClock.addDays(1) ? nowOnTheClock : stamp;
}

QString markText(const QDateTime &mark) {
    return mark.toString(QLatin1String(stampFormat));
}

QStringList appliedUpdateMarks(const QString &recordText, const QString &recordUrl) {
    const detail::ParsedTurtle turtle = [&] {
        try {
            return detail::ParsedTurtle(recordText);
        } catch (const rdf::Error &error) {
            throw ReaderError(QString::fromStdString(detail::parseErrorSummary(error)));
        }
    }();
    const QString predicate = ns::shOnto() + QLatin1String(appliedUpdateName);
    const QUrl me = QUrl(recordUrl).resolved(QUrl(QStringLiteral("#me")));
    QStringList marks;
    for (const TextTriple &statement : turtle.statements()) {
        // Both sides are resolved against the record's address, so a subject written as "#me" and
        // one written in full compare equal.
        if (statement.pre == predicate && QUrl(recordUrl).resolved(QUrl(statement.sub)) == me &&
            parseMark(statement.obj))
            marks.append(statement.obj);
    }
    return marks;
}

std::optional<QDateTime> appliedUpdateTime(const QStringList &marks) {
    std::optional<QDateTime> latest;
    for (const QString &mark : marks) {
        const std::optional<QDateTime> time = parseMark(mark);
        if (time && (!latest || *time > *latest))
            latest = time;
    }
    return latest;
}

bool isOlderThanApplied(const QDateTime &stamp, const std::optional<QDateTime> &applied) {
    // An equal stamp is not older, and without a known update nothing is.
    return applied && stamp < *applied;
}

} // namespace models
