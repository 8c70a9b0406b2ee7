#include "screens/settings/permission_log_search.h"

#include "utils/text_helpers.h"

namespace plovar {

namespace {

QStringList dayNames(const QList<models::PermissionRecord> &day) {
    QStringList names;
    for (const models::PermissionRecord &record : day) {
        for (const QString &part : record) {
            QString name = getNameFromWebId(part.toLower());
            if (!name.isEmpty())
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
    return namesContain(dayNames(day), query.toLower());
}

PermissionSearchNames permissionSearchNames(const models::PermissionLogByDate &entriesByDate) {
    PermissionSearchNames names;
    names.reserve(entriesByDate.size());
    for (const auto &[date, day] : entriesByDate)
        names.append(dayNames(day));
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
