/*
 * Parses the settings' staff text, "id=name" entries parted by semicolons, once into a list that
 * the lookups below share. Ids and names are read from that list in its order. A picture is the
 * resource named after the id, or the generic doctor's when the id is not listed or has no such
 * resource.
 */
#include "home/staff_tables.h"

#include <plovar/settings.h>

#include <QFile>
#include <QList>

#include <utility>

namespace plovar {

namespace {

const QList<std::pair<QString, QString>> &staffTable() {
    static const QList<std::pair<QString, QString>> table = [] {
        QList<std::pair<QString, QString>> entries;
        for (const QString &entry :
             QString::fromUtf8(settings::staffTable).split(QLatin1Char(';'))) {
            // Only the first "=" splits, so "A=B=C" gives the id "A" and the name "B=C"; an entry
            // without "=" or starting with it is dropped.
            const qsizetype equals = entry.indexOf(QLatin1Char('='));
            if (equals > 0)
                entries.append({entry.left(equals).trimmed(), entry.mid(equals + 1).trimmed()});
        }
        return entries;
    }();
    return table;
}

QString photoResource(const QString &staffId) {
    return QStringLiteral(":/assets/images/staff/") + staffId + QStringLiteral(".svg");
}

} // namespace

QStringList staffIds() {
    QStringList ids;
    for (const auto &[id, name] : staffTable())
        ids.append(id);
    return ids;
}

std::optional<QString> staffName(const QString &staffId) {
    for (const auto &[id, name] : staffTable()) {
        if (id == staffId)
            return name;
    }
    return std::nullopt;
}

QString staffPhoto(const QString &staffId) {
    const QString generic = photoResource(QLatin1String(genericDoctorId));
    if (staffId == QLatin1String(genericDoctorId) || !staffName(staffId))
        return generic;
    const QString own = photoResource(staffId);
    return QFile::exists(own) ? own : generic;
}

} // namespace plovar
