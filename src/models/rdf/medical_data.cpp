#include "models/rdf/medical_data.h"

#include "common/models_logging.h"
#include "models/main/namespaces.h"
#include "models/providers/app_state.h"
#include "models/rdf/iso_date_time.h"
#include "rdf/turtle_access.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace models {

namespace {

// The measures of the series: subject prefix and the code of their keys.
struct Measure {
    const char *prefix;
    const char *code;
};
constexpr Measure seriesMeasures[] = {
    {"BloodGlucose", "BGO"}, {"CholesterolLevel", "CLO"}, {"Weight", "Weight"}, {"Waist", "Waist"},
    {"Height", "Height"},    {"HbA1c", "HbA1c"},          {"eGFR", "eGFR"},     {"ACR", "ACR"},
};

// The text after the first "#" and before a second one ("" without a "#").
QStringView localNameView(QStringView iri) {
    const qsizetype first = iri.indexOf(QLatin1Char('#'));
    if (first < 0)
        return {};
    const qsizetype second = iri.indexOf(QLatin1Char('#'), first + 1);
    return iri.mid(first + 1, second < 0 ? -1 : second - first - 1);
}

// The text after the last "#" (all of it when there is none).
QString afterLastHash(const QString &iri) {
    return iri.mid(iri.lastIndexOf(QLatin1Char('#')) + 1);
}

// Whether the text is a decimal number such as "5.5", "-2", ".5" or "1e3",
// between blanks: an optional sign, digits with an optional point and more
// digits (or a point and digits), then an optional exponent. The digits are
// ASCII digits and the blanks ASCII white space.
bool isDecimalText(QStringView text) {
    const auto digit = [&](qsizetype i) {
        return i < text.size() && text[i] >= u'0' && text[i] <= u'9';
    };
    const auto blank = [&](qsizetype i) {
        if (i >= text.size())
            return false;
        const char16_t c = text[i].unicode();
        return c == u' ' || (c >= u'\t' && c <= u'\r');
    };
    const auto sign = [&](qsizetype i) {
        return i < text.size() && (text[i] == u'+' || text[i] == u'-');
    };
    qsizetype i = 0;
    while (blank(i))
        ++i;
    if (sign(i))
        ++i;
    qsizetype digits = 0;
    for (; digit(i); ++i)
        ++digits;
    if (i < text.size() && text[i] == u'.') {
        ++i;
        for (; digit(i); ++i)
            ++digits;
    }
    if (digits == 0)
        return false;
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        if (sign(i))
            ++i;
        if (!digit(i))
            return false;
        while (digit(i))
            ++i;
    }
    while (blank(i))
        ++i;
    return i == text.size();
}

// A finite decimal number such as "5.5", "-2", ".5" or "1e3".
std::optional<double> parseNumber(const QString &text) {
    if (!isDecimalText(text))
        return std::nullopt;
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

RecordMap recordMap(const QList<TextTriple> &triples) {
    const QStringList measures = medicalMeasureNames();
    RecordMap record;
    // Predicates come from a small set, shared between the statements, and
    // subjects in runs: what the map needs of each is worked out once.
    struct PredicateFacts {
        bool hashed = false;
        bool value = false;
        QString localName;
    };
    QHash<const QChar *, PredicateFacts> predicates;
    const QString *runSubject = nullptr;
    bool subjectHashed = false;
    bool subjectNamesMeasure = false;
    QList<const QString *> subjectMeasures;
    for (const TextTriple &t : triples) {
        auto known = predicates.constFind(t.pre.constData());
        if (known == predicates.cend()) {
            PredicateFacts facts;
            facts.hashed = t.pre.contains(QLatin1Char('#'));
            facts.value = t.pre.contains(QLatin1String("#value"));
            facts.localName = localNameView(t.pre).toString();
            known = predicates.insert(t.pre.constData(), facts);
        }
        if (!known->hashed)
            continue;
        if (!runSubject || *runSubject != t.sub) {
            runSubject = &t.sub;
            subjectHashed = t.sub.contains(QLatin1Char('#'));
            subjectNamesMeasure =
                std::any_of(measures.cbegin(), measures.cend(),
                            [&](const QString &name) { return t.sub.contains(name); });
            subjectMeasures.clear();
            const QStringView subjectName = localNameView(t.sub);
            for (const QString &name : measures) {
                if (subjectName.startsWith(name))
                    subjectMeasures.append(&name);
            }
        }
        if (!(subjectHashed && known->value && subjectNamesMeasure)) {
            record.insert(known->localName, t.obj);
            continue;
        }
        for (const QString *name : subjectMeasures) {
            if (!record.contains(*name)) {
                record.insert(*name, QStringList{t.obj});
                continue;
            }
            RecordValue &entry = record[*name];
            if (const auto *text = std::get_if<QString>(&entry))
                entry = QStringList{*text, t.obj};
            else
                std::get<QStringList>(entry).append(t.obj);
        }
    }
    return record;
}

SeeAndDoMap seeAndDoMap(const detail::ParsedTurtle &doc) {
    const QString data = ns::shData();
    const QString onto = ns::shOnto();
    SeeAndDoMap options;
    QSet<QString> done;
    for (const TextTriple &t : doc.statements()) {
        const QStringView rest =
            t.sub.size() > data.size() ? QStringView(t.sub).mid(data.size()) : QStringView(t.sub);
        if (!rest.startsWith(QLatin1String("SeeAndDoOption")))
            continue;
        const QString local = rest.toString();
        if (done.contains(local))
            continue;
        // Every triple of a subject gives the same outcome: look at it once.
        done.insert(local);
        const QString subject = data + local;
        const QString option = local.mid(local.lastIndexOf(QLatin1Char('-')) + 1);

        const std::optional<QString> selected = doc.firstObject(subject, onto + "selected");
        if (selected == QLatin1String("Yes"))
            options.insert(option, OrderedMap<QString>{{"selected", "Yes"}});
        if (!options.contains(option))
            continue; // only selected options get an entry
        OrderedMap<QString> &entry = options[option];
        const std::optional<QString> time = doc.firstObject(subject, onto + "time");
        if (time && !time->isEmpty())
            entry.insert("time", *time);
        if (const std::optional<QString> comment = doc.firstObject(subject, onto + "option"))
            entry.insert("comment", *comment);
    }
    return options;
}

} // namespace

QStringList medicalMeasureNames() {
    return {"BloodGlucose", "CholesterolLevel", "HbA1c", "eGFR", "ACR", "Weight", "Height"};
}

namespace {

MedicalInfo medicalInfoOf(const detail::ParsedTurtle &doc) {
    return {recordMap(doc.statements()), seeAndDoMap(doc), getHealthValueMap(doc.statements())};
}

ApptMedData apptMedDataOf(const detail::ParsedTurtle &doc) {
    ApptMedData result;
    for (const TextTriple &t : doc.statements()) {
        if (t.sub.contains(QLatin1String("#AppointmentEntry-")))
            result.appointments[afterLastHash(t.sub)].insert(afterLastHash(t.pre), t.obj);
        if (t.sub.contains(QLatin1String("MedicationEntry-")))
            result.medications[afterLastHash(t.sub)].insert(afterLastHash(t.pre), t.obj);
    }
    return result;
}

} // namespace

ClinicRecord readClinicRecord(const QString &text, bool withInfo) {
    ClinicRecord record;
    try {
        // The clinic's record system writes the record.
        const detail::ParsedTurtle doc(text, WrittenBy::Others);
        record.entries = apptMedDataOf(doc);
        // An empty text (an unreadable file reads as one) is no record.
        if (withInfo && !text.trimmed().isEmpty())
            record.info = medicalInfoOf(doc);
    } catch (const std::exception &error) {
        if (!text.trimmed().isEmpty())
            qCWarning(lcModels).noquote() << "clinic record not read:" << logText(error.what());
    }
    return record;
}

std::optional<MedicalInfo> readMedicalInfo(const QString &text) {
    // An empty text (an unreadable file reads as one) is no record, though
    // Turtle would read it as an empty document.
    if (text.trimmed().isEmpty())
        return std::nullopt;
    try {
        // The clinic's record system writes the record.
        return medicalInfoOf(detail::ParsedTurtle(text, WrittenBy::Others));
    } catch (const std::exception &error) {
        qCWarning(lcModels).noquote() << "clinic record not read:" << logText(error.what());
    }
    return std::nullopt;
}

void updateMedicalInfoMap(const QString &text, QVariantList &list) {
    if (std::optional<MedicalInfo> info = readMedicalInfo(text)) {
        list << QVariant::fromValue(info->record) << QVariant::fromValue(info->seeAndDo)
             << QVariant::fromValue(info->series);
    }
}

void updateMedicalInfoMap(const QString &text, AppState &state) {
    if (std::optional<MedicalInfo> info = readMedicalInfo(text))
        appendMedicalInfo(*info, state);
}

void appendMedicalInfo(const MedicalInfo &info, AppState &state) {
    state.appendMedicalDataInfo(QVariant::fromValue(info.record));
    state.appendMedicalDataInfo(QVariant::fromValue(info.seeAndDo));
    state.appendMedicalDataInfo(QVariant::fromValue(info.series));
}

namespace {

// Whether the predicate's text after its last "#" (all of it without one) is
// "observedTime".
bool isObservedTime(const QString &predicate) {
    static const QLatin1String name("observedTime");
    if (!predicate.endsWith(name))
        return false;
    const qsizetype before = predicate.size() - name.size() - 1;
    return before < 0 || predicate.at(before) == QLatin1Char('#');
}

// updateHealthMap once the subject is known to belong to the measure; the
// subject's numbers are `seen`.
void applyToMeasure(const TextTriple &triple, MeasureSeries &series, QList<double> &seen) {
    // The triple that first meets a measure counts as well: a block that
    // begins with its value keeps its first reading and its time.
    if (const std::optional<double> number = parseNumber(triple.obj)) {
        seen.append(*number);
        if (seen.size() == 1 || series.values.isEmpty())
            series.values.append(*number);
        else
            series.values.last() = *number;
    }
    if (isObservedTime(triple.pre)) {
        if (const std::optional<QString> time = convertToDateTime(triple.obj))
            series.times.append(*time);
    }
    series.last = triple.obj;
}

} // namespace

SeriesMap getHealthValueMap(const QList<TextTriple> &triples) {
    SeriesMap series;
    SeenSubjects seen;
    // The statements of one subject come in runs: its measures and its
    // numbers are looked up once per run.
    const QString *runSubject = nullptr;
    QList<const Measure *> measures;
    QList<double> *numbers = nullptr;
    for (const TextTriple &t : triples) {
        if (!t.pre.contains(QLatin1Char('#')))
            continue;
        if (!runSubject || *runSubject != t.sub) {
            runSubject = &t.sub;
            measures.clear();
            numbers = nullptr;
            if (t.sub.contains(QLatin1Char('#'))) {
                const QStringView name = localNameView(t.sub);
                for (const Measure &measure : seriesMeasures) {
                    if (name.startsWith(QLatin1String(measure.prefix)))
                        measures.append(&measure);
                }
                if (!measures.isEmpty())
                    numbers = &seen[afterLastHash(t.sub)];
            }
        }
        for (const Measure *measure : measures)
            applyToMeasure(t, series[QLatin1String(measure->code)], *numbers);
    }
    return series;
}

void updateHealthMap(const TextTriple &triple, SeriesMap &seriesMap, const QString &measureName,
                     const QString &code, SeenSubjects &seenSubjects) {
    if (!triple.sub.contains(QLatin1Char('#')) ||
        !localNameView(triple.sub).startsWith(measureName))
        return;
    applyToMeasure(triple, seriesMap[code], seenSubjects[afterLastHash(triple.sub)]);
}

ApptMedData extractApptMedData(const QString &text) {
    return apptMedDataOf(detail::ParsedTurtle(text, WrittenBy::Others));
}

BloodGlucoseMap fetchBloodSugarData(const QString &text) {
    BloodGlucoseMap result{{"pre-breakfast", {}}, {"pre-lunch", {}}, {"pre-dinner", {}}};
    if (text.isEmpty())
        return result;
    try {
        const QString data = ns::shData();
        const QString onto = ns::shOnto();
        const QString recordTimeIri = onto + "recordTime";
        const QString typeIri = onto + "type";
        const QString valueIri = onto + "value";
        const detail::ParsedTurtle doc(text);
        // A reading's statements come one after another: it is read once.
        const QString *lastSubject = nullptr;
        for (const TextTriple &t : doc.statements()) {
            if (lastSubject && *lastSubject == t.sub)
                continue;
            lastSubject = &t.sub;
            if (t.sub.size() < data.size())
                throw std::runtime_error("subject outside the data namespace");
            if (!QStringView(t.sub).mid(data.size()).startsWith(QLatin1String("BGO-")))
                continue;
            // The reading is looked up under the data namespace followed by
            // the subject's local part, whatever namespace the subject has.
            const QString subject =
                t.sub.startsWith(data) ? t.sub : data + t.sub.mid(data.size());
            const std::optional<QString> recordTime = doc.firstObject(subject, recordTimeIri);
            const std::optional<QString> type = doc.firstObject(subject, typeIri);
            const std::optional<QString> value = doc.firstObject(subject, valueIri);
            if (!recordTime || !type || !value)
                throw std::runtime_error("reading without time, kind or value");
            if (!result.contains(*type))
                throw std::runtime_error("reading of an unknown kind");
            result[*type].insert(*recordTime, *value);
        }
        if (std::optional<BloodGlucoseMap> ordered = orderBloodGlucoseDataByTime(result))
            return *ordered;
        qCWarning(lcModels) << "blood-glucose reading with a bad time";
    } catch (const std::exception &error) {
        qCWarning(lcModels).noquote()
            << "blood-glucose readings not read:" << logText(error.what());
    }
    return {};
}

std::optional<BloodGlucoseMap> orderBloodGlucoseDataByTime(const BloodGlucoseMap &map) {
    BloodGlucoseMap result;
    for (const auto &[meal, readings] : map) {
        QList<std::pair<QDateTime, QString>> times;
        for (const auto &reading : readings) {
            const std::optional<QDateTime> time = parseIsoDateTime(reading.first);
            if (!time)
                return std::nullopt;
            times.append({*time, reading.first});
        }
        std::stable_sort(times.begin(), times.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        OrderedMap<QString> sorted;
        for (const auto &[time, key] : times)
            sorted.insert(key, readings.value(key));
        result.insert(meal, sorted);
    }
    return result;
}

} // namespace models
