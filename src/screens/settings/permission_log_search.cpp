#include "screens/settings/permission_log_search.h"

#include "utils/text_helpers.h"

#include <QHash>
#include <QSet>

namespace plovar {

namespace {

// Whether the text holds "://", as an address does in any case: the many
// parts that do not are not lower-cased to find that they name none.
bool namesAnAddress(QStringView text) {
    for (qsizetype at = text.indexOf(u':'); at >= 0; at = text.indexOf(u':', at + 1)) {
        if (text.mid(at + 1, 2) == u"//")
            return true;
    }
    return false;
}

// The search name of a part: getNameFromWebId of the part in lower case.
// A log names the same few files and people again and again: the name of a
// part met before is taken from `known`.
QString searchName(const QString &part, QHash<QString, QString> &known) {
    if (!namesAnAddress(part))
        return {};
    const auto found = known.constFind(part);
    if (found != known.constEnd())
        return *found;
    const QString name = getNameFromWebId(part.toLower());
    known.insert(part, name);
    return name;
}

// The names of a day's records, each once.
QStringList dayNames(const QList<models::PermissionRecord> &day, QHash<QString, QString> &known) {
    QStringList names;
    QSet<QString> seen;
    for (const models::PermissionRecord &record : day) {
        for (const QString &part : record) {
            QString name = searchName(part, known);
            if (name.isEmpty())
                continue;
            const qsizetype before = seen.size();
            seen.insert(name);
            if (seen.size() != before)
                names.append(std::move(name));
        }
    }
    return names;
}

bool namesContain(const QStringList &names, const QString &wanted) {
    for (const QString &name : names) {
        if (name.contains(wanted))
            return true;
    }
    return false;
}

} // namespace

bool containsString(const QList<models::PermissionRecord> &day, const QString &query) {
    QHash<QString, QString> known;
    return namesContain(dayNames(day, known), query.toLower());
}

PermissionSearchNames permissionSearchNames(const models::PermissionLogByDate &entriesByDate) {
    PermissionSearchNames names;
    names.reserve(entriesByDate.size());
    QHash<QString, QString> known;
    for (const auto &[date, day] : entriesByDate)
        names.append(dayNames(day, known));
    return names;
}

models::PermissionLogByDate searchPermissionLog(const models::PermissionLogByDate &entriesByDate,
                                                const PermissionSearchNames &names,
                                                const QString &query) {
    models::PermissionLogByDate matches;
    if (query.isEmpty())
        return matches;
    const QString wanted = query.toLower();
    qsizetype index = 0;
    for (const auto &[date, day] : entriesByDate) {
        if (index < names.size() && namesContain(names.at(index), wanted))
            matches.insert(date, day);
        ++index;
    }
    return matches;
}

models::PermissionLogByDate searchPermissionLog(const models::PermissionLogByDate &entriesByDate,
                                                const QString &query) {
    return searchPermissionLog(entriesByDate, permissionSearchNames(entriesByDate), query);
}

} // namespace plovar
