/*
 * Builds three Turtle or record texts whose size grows with n, using sine waves in place of random
 * numbers, so the same n gives the same readings on every run. The three functions share no state
 * and can be called in any order. With n at 0 the loops over n add nothing, and what remains is
 * the fixed part of each text.
 */
#pragma once

// The medical files of a patient with n entries of each kind, as the app and
// the clinic write them: n blood-glucose readings (three a day), a clinic
// record with n readings of each of its five measures and forty appointments
// and medications, and n saves of height, weight and waist.

#include <models/common/ordered_map.h>
#include <models/main/namespaces.h>
#include <models/main/ontology.h>

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <cmath>

namespace bench {

// Appends to the template's text without declaring a prefix, so the template has to declare
// sh-data, sh-onto, rdfs and xsd for the result to parse.
inline QString glucoseText(int n) {
    QString text = models::bloodGlucoseTemplate();
    const QStringList kinds{"pre-breakfast", "pre-lunch", "pre-dinner"};
    const QDateTime start(QDate(2021, 1, 1), QTime(7, 0), QTimeZone::utc());
    for (int i = 0; i < n; ++i) {
        // Three readings fall on each day, at 07:00, 12:00 and 17:00. The format writes no zone,
        // so the Z is added by hand, which holds because start is in UTC. For i = 4: day 1, slot
        // 1, giving 2021-01-02T12:00:00Z and "pre-lunch".
        const QString time =
            start.addDays(i / 3).addSecs(5 * 3600 * (i % 3)).toString("yyyy-MM-ddTHH:mm:ss") + "Z";
        // The index is padded to six digits, which keeps subjects unique and in text order up to
        // 999999. Values stay between 3.0 and 7.0; i = 4 gives 6.9.
        text += QStringLiteral("\nsh-data:BGO-bench-%1 a sh-onto:BloodGlucoseObservation;\n"
                               "    rdfs:label \"_bench-%2-%1\"^^xsd:string;\n"
                               "    sh-onto:recordTime \"%3\"^^xsd:dateTimeStamp;\n"
                               "    sh-onto:updateTime \"%3\"^^xsd:dateTimeStamp;\n"
                               "    sh-onto:type \"%2\"^^xsd:string;\n"
                               "    sh-onto:value \"%4\"^^xsd:float.\n")
                    .arg(QString::number(i).rightJustified(6, '0'), kinds.at(i % 3), time,
                         QString::number(5 + 2 * std::sin(i * 0.3), 'f', 1));
    }
    return text;
}

inline QString clinicText(int n) {
    QString text = QStringLiteral("@prefix c: <https://clinic.example/data#>.\n"
                                  "@prefix o: <https://clinic.example/onto#>.\n"
                                  "c:Record o:commentDoctor \"Walk daily.\"; "
                                  "o:medicationUsageRecord \"Reviewed\".\n");
    // Each swing is smaller than its base, so no value reaches zero: ACR, the widest in
    // proportion, runs from 2 to 14.
    const struct {
        const char *name;
        double base, swing;
    } measures[] = {{"BloodGlucose", 6, 2.5},
                    {"CholesterolLevel", 5.4, 1.2},
                    {"HbA1c", 45, 8},
                    {"ACR", 8, 6},
                    {"eGFR", 70, 15}};
    const QDateTime start(QDate(2015, 1, 5), QTime(9, 0), QTimeZone::utc());
    for (const auto &measure : measures) {
        for (int i = 0; i < n; ++i) {
            // Readings of a measure are three days apart: HbA1c at i = 1 is 47.9 on 2015-01-08.
            text += QStringLiteral("c:%1-%2 a o:%1; o:value \"%3\"; o:observedTime \"%4\".\n")
                        .arg(QLatin1String(measure.name), QString::number(i))
                        .arg(measure.base + measure.swing * std::sin(i * 0.37), 0, 'f', 1)
                        .arg(start.addDays(3 * i).toString("yyyy-MM-ddTHH:mm:ss"));
        }
    }
    // This count doesn't grow with n, so these 80 entries weigh most in the smallest sizes.
    for (int i = 0; i < 40; ++i) {
        const QString day = start.addDays(30 * i).toString("yyyy-MM-ddTHH:mm:ss");
        text += QStringLiteral("c:AppointmentEntry-%1 o:dateTime \"%2\"; o:location \"Corlin "
                               "Street \"; o:provider \"Dr Lee\"; o:duration \"15\".\n"
                               "c:MedicationEntry-%1 o:startDate \"%2\"; o:endDate \"%2\"; "
                               "o:medication \"Metformin\"; o:dose \"500.0000 mg\".\n")
                    .arg(i)
                    .arg(day);
    }
    return text;
}

// The five lists are parallel: position i in each belongs to the same save, so every pass must
// append to all of them, and no value may contain a comma, as they are joined with commas.
inline QString observationsText(int n) {
    QStringList heights, weights, waists, smoking, stamps;
    const QDateTime first(QDate(2015, 1, 7), QTime(8, 0));
    for (int i = 0; i < n; ++i) {
        heights.append("168");
        // Rounded to one decimal: i = 1 gives 74.8, while i = 0 prints as plain 74.
        weights.append(QString::number(std::round((74 + 4 * std::sin(i * 0.21)) * 10) / 10));
        waists.append(QString::number(std::round(86 + 3 * std::sin(i * 0.17))));
        smoking.append("Non-smoker (never smoked)");
        stamps.append(first.addDays(i * 3).toString("yyyyMMddTHHmmss"));
    }
    return models::genMyCollectiveObsBody({},
                                          {{"Height", heights.join(',')},
                                           {"Weight", weights.join(',')},
                                           {"WaistCircumference", waists.join(',')},
                                           {"SmokingStatus", smoking.join(',')},
                                           {"TimeStamp", stamps.join(',')}},
                                          QStringLiteral("Bench Patient"));
}

} // namespace bench
