/*
 * Small text conversions for display: names, date-times and the name held in a WebID. They keep no
 * state, and only convertToDateTime() reports bad input by throwing; the others return the text
 * unchanged or an empty one.
 */
#include "utils/text_helpers.h"

#include <models/rdf/iso_date_time.h>
#include <plovar/settings.h>

#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>

#include <stdexcept>

namespace plovar {

namespace {

QString capitalised(const QString &part) {
    // The empty case is split off because front() needs at least one character.
    return part.isEmpty() ? part : part.front().toUpper() + part.mid(1);
}

} // namespace

QString modifyName(const QString &name) {
    const QStringList parts = name.split(QLatin1Char('-'));
    // "a-b-c" has three parts and comes back unchanged.
    if (parts.size() != 2)
        return name;
    return capitalised(parts[0]) + QLatin1Char(' ') + capitalised(parts[1]);
}

QString capitalizeFirstLetter(const QString &text) {
    return capitalised(text);
}

QString convertToDateTime(const QString &text) {
    const std::optional<QString> written = models::convertToDateTime(text);
    if (!written)
        throw std::invalid_argument("Invalid date format");
    return *written;
}

QString getNameFromWebId(const QString &text) {
    static const QString server = QString::fromUtf8(settings::defaultSolidServer);
    if (!text.contains(server))
        return {};
    // Read in place, not split: the permission log's search asks this of
    // every part of every entry.
    if (text.endsWith(QLatin1String("profile/card#me"))) {
        // The fourth "/"-separated piece.
        qsizetype start = 0;
        for (int slash = 0; slash < 3; ++slash) {
            start = text.indexOf(QLatin1Char('/'), start);
            if (start < 0)
                return {};
            ++start;
        }
        const qsizetype end = text.indexOf(QLatin1Char('/'), start);
        return text.mid(start, end < 0 ? -1 : end - start);
    }
    // Without a slash lastIndexOf() gives -1, and the whole text is returned.
    return text.mid(text.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace plovar
