#include "screens/settings/permission_log_search.h"

#include "utils/text_helpers.h"

namespace plovar {

bool containsString(const QList<models::PermissionRecord> &day, const QString &query) {
    const QString wanted = query.toLower();
    for (const models::PermissionRecord &record : day) {
        for (const QString &part : record) {
            const QString name = getNameFromWebId(part.toLower());
            if (!name.isEmpty() && name.contains(wanted))
                return true;
        }
    }
    return false;
}

models::PermissionLogByDate searchPermissionLog(const models::PermissionLogByDate &entriesByDate,
                                                const QString &query) {
    models::PermissionLogByDate matches;
    if (query.isEmpty())
        return matches;
    for (const auto &[date, day] : entriesByDate) {
        if (containsString(day, query))
            matches.insert(date, day);
    }
    return matches;
}

} // namespace plovar
