/*
 * Turns the texts and maps read from the medical files into what the medical page shows, and
 * checks what is typed into its number fields. Appointments and medications are sorted into groups
 * around a given "now"; measures become table rows and short texts; the observations form gets its
 * starting values, from the clinic's measures where there are none of its own. The functions keep
 * no state between calls beyond constant tables and patterns, and most unreadable input ends as a
 * placeholder, an empty text or the stored text itself.
 */
#include "medical/medical_records.h"

#include "medical/methods/convert_date.h"

#include <models/common/pod_error.h>
#include <models/rdf/readers.h>

#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace plovar {

namespace {

// 60 days, 5,184,000 seconds.
constexpr qint64 upcomingWindowSecs = 60LL * 24 * 3600;

std::optional<double> number(const QString &text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Dart's form of a double: the shortest text that reads back, with ".0" for
// a whole number.
QString decimalText(double value) {
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // 85 comes out of the conversion as "85" and gets ".0"; a text with a point or an exponent,
    // such as "1e+20", is left as it is.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) &&
        !text.contains(QLatin1String("inf")) && !text.contains(QLatin1String("nan")))
        text.append(QStringLiteral(".0"));
    return text;
}

// A decimal text rounded to one decimal, halves away from zero, worked on the
// digits so that 5.55 gives 5.6 although its binary value lies below.
std::optional<QString> roundedToTenth(const QString &text) {
    // Takes "5", "5." and ".5" alike. A lone point or an empty text matches too, so the test below
    // also asks for a digit; exponent forms go the way of the double.
    static const QRegularExpression plain(QStringLiteral(R"(^\s*([+-]?)(\d*)(?:\.(\d*))?\s*$)"));
    const QRegularExpressionMatch m = plain.match(text);
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty())) {
        const std::optional<double> value = number(text);
        if (!value)
            return std::nullopt;
        return QString::number(std::round(*value * 10) / 10, 'f', 1);
    }
    const bool negative = m.captured(1) == QLatin1String("-");
    const QString decimals = m.captured(3);
    // The value in tenths, rounded on the hundredths digit.
    qint64 tenths =
        m.captured(2).toLongLong() * 10 + (decimals.isEmpty() ? 0 : decimals[0].digitValue());
    // Only the second decimal decides: 5.449 stays 54 tenths and gives "5.4", while 9.96 goes from
    // 99 to 100 tenths and gives "10.0".
    if (decimals.size() > 1 && decimals[1].digitValue() >= 5)
        ++tenths;
    QString result = QString::number(tenths / 10) + QLatin1Char('.') + QString::number(tenths % 10);
    // A value that rounds to zero loses its sign: "-0.04" gives "0.0".
    if (negative && tenths != 0)
        result.prepend(QLatin1Char('-'));
    return result;
}

QList<IdEntry> entries(const models::EntryMap &map) {
    QList<IdEntry> list;
    for (const auto &[id, entry] : map)
        list.append({id, entry});
    return list;
}

} // namespace

// Takes exactly the form 2025-03-01T09:30:00; a date alone or a closing "Z" gives nothing. The
// clock time is kept and declared to be UTC, not converted from local time.
std::optional<QDateTime> clinicInstant(const QString &text) {
    QDateTime time = QDateTime::fromString(text, QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    if (!time.isValid())
        return std::nullopt;
    time.setTimeZone(QTimeZone::utc());
    return time;
}

models::OrderedMap<QString> profileSummary(const QString &profileText) {
    const std::pair<const char *, const char *> keys[] = {
        {"bday", "bday"},
        {"role", "role"},
        {"org", "organization-name"},
        {"country", "country-name"},
        {"region", "region"},
        {"gender", "Gender"},
    };
    models::OrderedMap<QString> summary;
    const models::PodProfile profile(profileText);
    for (const auto &[key, entry] : keys) {
        QString value;
        // Each entry has its own try, so one that cannot be read leaves an empty text under its
        // key and the rest are still read. The summary thus holds the same keys for each profile.
        try {
            value = profile.getPersonalInfo(QLatin1String(entry));
        } catch (const models::ReaderError &) {
        }
        summary.insert(QLatin1String(key), value);
    }
    QString name;
    try {
        name = profile.getProfName();
    } catch (const models::ReaderError &) {
    }
    summary.insert(QStringLiteral("name"), name);
    return summary;
}

// With now at noon UTC on 1 January 2025 the boundary is noon on 2 March. A time exactly on the
// boundary counts as later, and one equal to now as past.
AppointmentGroups groupAppointments(const models::EntryMap &appointments, const QDateTime &now) {
    const QDateTime boundary = now.toUTC().addSecs(upcomingWindowSecs);
    AppointmentGroups groups;
    QList<std::pair<QDateTime, IdEntry>> past;
    for (const IdEntry &entry : entries(appointments)) {
        // An appointment without a readable time appears in no group.
        const std::optional<QDateTime> time = clinicInstant(entry.second.value("dateTime"));
        if (!time)
            continue;
        if (*time > now)
            (*time < boundary ? groups.upcoming : groups.later).append(entry);
        else
            past.append({*time, entry});
    }
    // The times that got here share one fixed-width form, year first, so comparing the texts
    // orders them by time.
    const auto byText = [](const IdEntry &a, const IdEntry &b) {
        return a.second.value("dateTime") < b.second.value("dateTime");
    };
    std::stable_sort(groups.upcoming.begin(), groups.upcoming.end(), byText);
    std::stable_sort(groups.later.begin(), groups.later.end(), byText);
    // The past runs the other way, latest first; equal times keep the map's order.
    std::stable_sort(past.begin(), past.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    for (const auto &[time, entry] : past)
        groups.past.append(entry);
    return groups;
}

// The code must match exactly; an unknown or empty one gives "N/A".
QString appointmentStatusDescription(const QString &code) {
    static const models::OrderedMap<QString> words = {
        {"D", "Did not attend"},         {"R", "Rescheduled"},
        {"Q", "Queue for rescheduling"}, {"P", "Cancelled by patient"},
        {"S", "Cancelled by Service"},
    };
    return words.value(code, QStringLiteral("N/A"));
}

// The comparison includes the closing space of each name; a location that matches none gives an
// empty path.
QString imageForLocation(const QString &location) {
    if (location == QLatin1String("Morvane Quenridale ") ||
        location == QLatin1String("Visiting Services Morvane Quenridale "))
        return QStringLiteral(":/assets/images/tarnel_rd.svg");
    if (location == QLatin1String("Corlin Street "))
        return QStringLiteral(":/assets/images/corlin_st.svg");
    return {};
}

MedicationSections splitMedications(const models::EntryMap &medications, const QDateTime &now) {
    struct Placed {
        std::optional<QDateTime> start;
        IdEntry entry;
    };
    QList<Placed> current;
    QList<Placed> past;
    for (const IdEntry &entry : entries(medications)) {
        // A medication with no readable end date counts as current; one that ends exactly now is
        // past.
        const std::optional<QDateTime> end = clinicInstant(entry.second.value("endDate"));
        (!end || *end > now ? current : past)
            .append({clinicInstant(entry.second.value("startDate")), entry});
    }
    // Entries with a readable start come before those without. Two without compare as equal, which
    // keeps the ordering consistent and leaves them in the map's order.
    const auto latestFirst = [](const Placed &a, const Placed &b) {
        if (a.start && b.start)
            return *a.start > *b.start;
        return a.start.has_value() && !b.start.has_value();
    };
    std::stable_sort(current.begin(), current.end(), latestFirst);
    std::stable_sort(past.begin(), past.end(), latestFirst);
    MedicationSections sections;
    for (const Placed &p : current)
        sections.current.append(p.entry);
    for (const Placed &p : past)
        sections.past.append(p.entry);
    return sections;
}

QString medicationDateText(const QString &stored) {
    if (stored.trimmed().isEmpty())
        return QStringLiteral("N/A");
    const QString readable = convertIsoDateToReadable(stored);
    // "N/A" from the conversion means the date was not understood; the stored text is then shown
    // rather than lost.
    return readable == QLatin1String("N/A") ? stored : readable;
}

QString doseValue(const Entry &medication) {
    if (!medication.contains(QStringLiteral("dose")))
        return QStringLiteral("N/A");
    // "5.0000 mg" becomes "5 mg", while "2.5000" keeps its zeros. A dose that is present but empty
    // stays empty.
    return medication.value(QStringLiteral("dose")).remove(QStringLiteral(".0000"));
}

// Each row is the metric, its latest value and the typical range. The rows built with text() are
// there even without data, as "No record"; those built with measureRow() appear only when the key
// holds a list.
QList<QStringList> clinicalObservationsInfoRows(const models::RecordMap &measures) {
    const QString noRecord = QStringLiteral("No record");
    const auto text = [&](const char *key) -> QString {
        // Kept in a local because the pointer from get_if points into it.
        const models::RecordValue value = measures.value(QLatin1String(key));
        const QString *single = std::get_if<QString>(&value);
        return single && !single->isEmpty() ? *single : noRecord;
    };
    QList<QStringList> rows;
    const auto measureRow = [&](const char *metric, const char *key, const QString &unit,
                                const char *typical) {
        const models::RecordValue value = measures.value(QLatin1String(key));
        const QStringList *values = std::get_if<QStringList>(&value);
        if (!measures.contains(QLatin1String(key)) || !values)
            return;
        // The newest value is the last of the list. The unit is joined without a space, so each
        // unit passed in brings its own.
        const QString latest = values->isEmpty() ? noRecord : values->last() + unit;
        rows.append({QLatin1String(metric), latest, QLatin1String(typical)});
    };
    rows.append({QStringLiteral("Medication record"), text("medicationUsageRecord"), QString()});
    measureRow("ACR", "ACR", QStringLiteral(" mg/mmol"), "0 - 35");
    measureRow("HbA1c", "HbA1c", QStringLiteral(" mmol/mol"), "20 - 140");
    measureRow("eGFR", "eGFR", QStringLiteral(" mL/min/1.73m") + QChar(0x00B2), "0 - 100");
    QString fev1 = text("FEV1prePercent");
    // "85" is shown as "85.0 %"; a text that is no number stays as it is, without the percent
    // sign.
    if (fev1 != noRecord) {
        if (const std::optional<double> value = number(fev1))
            fev1 = decimalText(*value) + QStringLiteral(" %");
    }
    rows.append({QStringLiteral("FEV1 Percentage"), fev1, QStringLiteral("0 - 120")});
    measureRow("Blood Glucose Level", "BloodGlucose", QStringLiteral(" mmol/L"), "0 - 10");
    rows.append({QStringLiteral("Cardiovascular Risk"), text("cardiovascularRisk"), QString()});
    rows.append({QStringLiteral("Hearing Assessment"), text("hearingAssessment"), QString()});
    measureRow("Cholesterol Level", "CholesterolLevel", QStringLiteral(" mmol/L"), "0 - 10");
    return rows;
}

// One value is shown as stored; of several, the newest three, latest first and rounded. "5.1",
// "5.55", "6", "7.25" give "7.3, 6.0, 5.6" and the unit. A value that cannot be rounded is shown
// unchanged.
QString observationRecords(const QStringList &values, const QString &unit) {
    if (values.isEmpty())
        return QStringLiteral("N/A");
    if (values.size() == 1)
        return values.first() + QLatin1Char(' ') + unit;
    QStringList shown;
    for (qsizetype i = values.size() - 1; i >= 0 && shown.size() < 3; --i)
        shown.append(roundedToTenth(values.at(i)).value_or(values.at(i)));
    return shown.join(QStringLiteral(", ")) + QLatin1Char(' ') + unit;
}

// Walks the comma-parted history from its end, past blank pieces: "80,81, " gives "81". The piece
// is returned untrimmed, so "80, 81" gives it with its leading space.
QString latestHistoryEntry(const QString &history) {
    const QStringList entries = history.split(QLatin1Char(','));
    for (qsizetype i = entries.size() - 1; i >= 0; --i) {
        if (!entries.at(i).trimmed().isEmpty())
            return entries.at(i);
    }
    return {};
}

QString observationLatest(const QString &history, const QString &unit) {
    const QString latest = latestHistoryEntry(history);
    return latest.isEmpty() ? QStringLiteral("No record") : latest + unit;
}

// An observation that exists wins over the clinic's value, even when its history is blank. Where
// the key is missing, the value used is also written into the returned map, so the four keys are
// present there afterwards.
ObservationStart startObservations(const models::OrderedMap<QString> &observations,
                                   const models::RecordMap &clinicalMeasures) {
    ObservationStart start;
    start.observations = observations;
    // The clinic's value of a measure: the last of its list, or its one text.
    const auto clinicValue = [&](const char *key) -> std::optional<QString> {
        if (!clinicalMeasures.contains(QLatin1String(key)))
            return std::nullopt;
        const models::RecordValue value = clinicalMeasures.value(QLatin1String(key));
        if (const QStringList *list = std::get_if<QStringList>(&value))
            return list->isEmpty() ? QString() : list->last();
        return std::get<QString>(value);
    };
    const auto measure = [&](const char *key, const char *clinicKey) {
        if (observations.contains(QLatin1String(key)))
            return latestHistoryEntry(observations.value(QLatin1String(key)));
        QString fallback;
        if (const std::optional<QString> clinic = clinicValue(clinicKey)) {
            // The clinic's number is rounded to a whole one, "172.5" to "173"; a text that is no
            // number leaves the field empty.
            if (const std::optional<double> value = number(*clinic))
                fallback = QString::number(std::round(*value), 'f', 0);
        }
        start.observations.insert(QLatin1String(key), fallback);
        return fallback;
    };
    start.height = measure("Height", "Height");
    start.weight = measure("Weight", "Weight");
    start.waist = measure("WaistCircumference", "waistCircumference");
    if (observations.contains(QStringLiteral("SmokingStatus"))) {
        start.smokingStatus =
            latestHistoryEntry(observations.value(QStringLiteral("SmokingStatus")));
    } else {
        // Smoking status is words, so the clinic's text is taken over without the number step of
        // the measures.
        start.smokingStatus = clinicValue("smokingStatus").value_or(QString());
        start.observations.insert(QStringLiteral("SmokingStatus"), start.smokingStatus);
    }
    return start;
}

const QStringList &smokingOptions() {
    static const QStringList options = {
        "Current smoker - intends to quit later", "Current smoker - no intention to quit",
        "Current smoker - wants to quit now",     "Ex-smoker quit less than 12 months ago",
        "Ex-smoker quit 12 months or more ago",   "Non-smoker (never smoked)",
    };
    return options;
}

EditValue formatGlucoseEdit(const EditValue &, const EditValue &newValue) {
    // A third decimal is let through here so that the step below can cut it off; otherwise typing
    // it would fail the match and give a default EditValue.
    static const QRegularExpression allowed(QStringLiteral(R"(^\d*\.?\d{0,3}$)"));
    EditValue value = newValue;
    if (!allowed.match(value.text).hasMatch())
        return {};
    if (value.text.isEmpty())
        return value;
    constexpr double lower = 0;
    constexpr double upper = 20;
    // A lone "." is no number and counts as 0, so it passes the range check.
    const double typed = number(value.text).value_or(0);
    if (typed < lower || typed > upper) {
        // "25" becomes "20.00"; the cursor is held within the new text, which may be shorter than
        // the typed one.
        value.text = QString::number(typed < lower ? lower : upper, 'f', 2);
        value.cursor = std::min<int>(value.cursor, int(value.text.size()));
        return value;
    }
    if (!value.text.contains(QLatin1Char('.')))
        return value;
    const QStringList parts = value.text.split(QLatin1Char('.'));
    if (parts.size() >= 2 && parts.at(1).size() >= 3) {
        // Cut, not rounded: "5.678" gives "5.67".
        value.text = parts.at(0) + QLatin1Char('.') + parts.at(1).left(2);
        value.cursor = int(value.text.size());
        return value;
    }
    if (value.text.endsWith(QLatin1Char('.'))) {
        // Set before the zero is appended: "5." becomes "5.0" with the cursor between the point
        // and the zero, so the next digit typed goes in front of the zero.
        value.cursor = int(value.text.size());
        value.text.append(QLatin1Char('0'));
        return value;
    }
    return value;
}

// Drops everything but digits and points, a comma counting as a point. The cursor moves back by
// the characters dropped before it: "1a2,5" with the cursor at 4 gives "12.5" with it at 3.
std::optional<EditValue> formatMeasureEdit(const EditValue &edited) {
    EditValue value;
    for (qsizetype i = 0; i < edited.text.size(); ++i) {
        const QChar c = edited.text.at(i);
        // Compared by range because QChar::isDigit also accepts the digits of other scripts.
        const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        const bool point = c == QLatin1Char('.') || c == QLatin1Char(',');
        if (!digit && !point)
            continue;
        value.text.append(digit ? c : QLatin1Char('.'));
        if (i < edited.cursor)
            ++value.cursor;
    }
    // A second point makes the edit no number; the empty result leaves it to the caller what to
    // show.
    if (value.text.count(QLatin1Char('.')) > 1)
        return std::nullopt;
    return value;
}

} // namespace plovar
