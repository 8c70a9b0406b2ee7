// The rules of the medical tabs and the blood-glucose record, at a fixed time
// in a fixed zone (UTC+10, no daylight saving).

#include "medical/medical_records.h"
#include "medical/methods/convert_date.h"

#include <models/common/ordered_map.h>
#include <models/common/pod_error.h>
#include <models/main/namespaces.h>
#include <models/main/ontology.h>
#include <models/main/record_ids.h>
#include <models/rdf/blood_glucose_record.h>
#include <models/rdf/medical_data.h>
#include <plovar/settings.h>
#include <pod_crypto/pod_crypto.h>

#include <QCoreApplication>
#include <QFile>
#include <QTest>
#include <QTimeZone>

#include <ctime>

using namespace plovar;
using models::EntryMap;
using models::OrderedMap;

namespace {

// 2024-03-05 10:00 in UTC, 20:00 on the device's clock.
const QDateTime now = QDateTime(QDate(2024, 3, 5), QTime(10, 0), QTimeZone::utc());

// Builds the map groupAppointments takes from plain id and time pairs, so a test states just what
// matters to it. A time is passed on as written, readable or not.
EntryMap appointments(const QList<std::pair<QString, QString>> &idTimes) {
    EntryMap map;
    for (const auto &[id, time] : idTimes) {
        Entry entry;
        // A null time leaves the "dateTime" key out altogether. An empty but non-null string would
        // still be stored as an empty value, which is a different case.
        if (!time.isNull())
            entry.insert("dateTime", time);
        // The trailing space belongs to the name: imageForLocation finds a picture for "Corlin
        // Street " and none for "Corlin Street".
        entry.insert("location", "Corlin Street ");
        map.insert(id, entry);
    }
    return map;
}

// Keeps the list's order, so comparing the result checks the sorting as well as which entries are
// there.
QStringList ids(const QList<IdEntry> &list) {
    QStringList result;
    for (const IdEntry &entry : list)
        result.append(entry.first);
    return result;
}

// Writes an instant the way the clinic does: UTC clock time with no zone suffix and no
// milliseconds. Without toUTC() a time held in another zone would be written with that zone's
// clock and read back as a different instant.
QString utcText(const QDateTime &time) {
    return time.toUTC().toString("yyyy-MM-ddTHH:mm:ss");
}

} // namespace

// QTest::qExec runs the private slots as test functions in the order they are declared, and a slot
// ending in _data fills the table for the test of the same name. A new test has to be declared
// here to run. The tests share no members, so each builds its own input; what they have in common
// is the fixed "now" and the time zone set in main().
class TestMedicalRecords : public QObject {
    Q_OBJECT
private slots:
    void clinicTimesAreUtc();
    void appointmentsAreGroupedAndOrdered();
    void appointmentsAtTheBoundaries_data();
    void appointmentsAtTheBoundaries();
    void statusWordsAndLocationPictures();
    void medicationsSplitAndDoses();
    void metricsRows();
    void metricsRowsLeaveOutMeasuresWithoutValues();
    void observationRecords_data();
    void observationRecords();
    void observationsStartFromTheClinic();
    void glucoseFormatterSequences_data();
    void glucoseFormatterSequences();
    void measureFieldEdits_data();
    void measureFieldEdits();
    void profileSummary();
    void bloodGlucoseRecordReadsBack();
    void bloodGlucoseRecordsFollowTheStoredOnes();
};

// The same clinic text goes two ways: clinicInstant turns it into an instant for comparing, while
// convertIsoDateToReadable formats the clock time as it stands, so "09:00:00" reads "9am" although
// the device's clock would show 19:00.
void TestMedicalRecords::clinicTimesAreUtc() {
    // Shown as written, compared as UTC: 09:00 is 19:00 on this device.
    const std::optional<QDateTime> time = clinicInstant("2024-03-05T09:00:00");
    QVERIFY(time);
    QCOMPARE(time->toLocalTime().time(), QTime(19, 0));
    QCOMPARE(convertIsoDateToReadable("2024-03-05T09:00:00"), "9am Tue 05 Mar 2024");
    // A text gives an instant only with both date and time in ISO order: an empty text, a bare
    // date and a day-first date all give none, and callers must handle that.
    QVERIFY(!clinicInstant(""));
    QVERIFY(!clinicInstant("2024-03-05"));
    QVERIFY(!clinicInstant("05/03/2024 09:00"));
}

void TestMedicalRecords::appointmentsAreGroupedAndOrdered() {
    // The ids are given out of time order, so the expected lists can come only from sorting. "bad"
    // has an unreadable time and "missing" has none; neither turns up in a group.
    const AppointmentGroups groups =
        groupAppointments(appointments({{"late", "2024-04-10T07:00:00"},
                                        {"bad", "soon"},
                                        {"old", "2023-01-01T08:00:00"},
                                        {"early", "2024-04-02T08:00:00"},
                                        {"missing", QString()},
                                        {"recent", "2024-03-01T08:00:00"},
                                        {"far", "2024-12-24T08:00:00"},
                                        {"today", "2024-03-05T09:00:00"}}),
                          now);
    // Soonest first: 2 April is about 28 days after now and 10 April about 36, both near enough to
    // be upcoming.
    QCOMPARE(ids(groups.upcoming), (QStringList{"early", "late"}));
    // 24 December is about 294 days ahead, beyond the limit of the upcoming group.
    QCOMPARE(ids(groups.later), (QStringList{"far"}));
    // 09:00 UTC is before 10:00 UTC: past although the device's clock shows 20:00.
    QCOMPARE(ids(groups.past), (QStringList{"today", "recent", "old"}));
}

void TestMedicalRecords::appointmentsAtTheBoundaries_data() {
    QTest::addColumn<qint64>("offsetMs");
    QTest::addColumn<QString>("group");
    // The offsets need 64 bits: 59 days are 5,097,600,000 ms, and a 32-bit int ends at
    // 2,147,483,647.
    const qint64 day = 24LL * 3600 * 1000;
    // An appointment at this very instant counts as past; it must lie strictly after now to be
    // upcoming.
    QTest::newRow("exactly now") << qint64(0) << "past";
    QTest::newRow("a second ago") << qint64(-1000) << "past";
    QTest::newRow("a second ahead") << qint64(1000) << "upcoming";
    // This row and the next bracket the change from upcoming to later, which falls somewhere
    // between 59 and 61 days.
    QTest::newRow("59 days") << 59 * day << "upcoming";
    QTest::newRow("61 days") << 61 * day << "later";
}

void TestMedicalRecords::appointmentsAtTheBoundaries() {
    QFETCH(qint64, offsetMs);
    QFETCH(QString, group);
    // Clinic times have whole seconds: "now" here is a whole second.
    const AppointmentGroups groups =
        groupAppointments(appointments({{"a", utcText(now.addMSecs(offsetMs))}}), now);
    const QString found = !groups.upcoming.isEmpty() ? "upcoming"
                          : !groups.later.isEmpty()  ? "later"
                                                     : "past";
    QCOMPARE(found, group);
}

void TestMedicalRecords::statusWordsAndLocationPictures() {
    QCOMPARE(appointmentStatusDescription("D"), "Did not attend");
    QCOMPARE(appointmentStatusDescription("R"), "Rescheduled");
    QCOMPARE(appointmentStatusDescription("Q"), "Queue for rescheduling");
    QCOMPARE(appointmentStatusDescription("P"), "Cancelled by patient");
    QCOMPARE(appointmentStatusDescription("S"), "Cancelled by Service");
    // The status letters are matched by case: "D" has a description, "d" is as unknown as "X" and
    // gives "N/A".
    QCOMPARE(appointmentStatusDescription("d"), "N/A");
    QCOMPARE(appointmentStatusDescription("X"), "N/A");
    QCOMPARE(appointmentStatusDescription(""), "N/A");

    QCOMPARE(imageForLocation("Corlin Street "), ":/assets/images/corlin_st.svg");
    QCOMPARE(imageForLocation("Morvane Quenridale "), ":/assets/images/tarnel_rd.svg");
    QCOMPARE(imageForLocation("Visiting Services Morvane Quenridale "),
             ":/assets/images/tarnel_rd.svg");
    // A location without a picture gives an empty path, so a caller has to test for that before
    // loading an image.
    QCOMPARE(imageForLocation("Corlin Street"), QString());
    QCOMPARE(imageForLocation(""), QString());
    // The paths start with ":/", so they name files in Qt's resource system. They exist only if
    // the resources are linked into this test program.
    for (const QString &picture :
         {imageForLocation("Corlin Street "), imageForLocation("Morvane Quenridale ")})
        QVERIFY2(QFile::exists(picture), qPrintable(picture));
}

void TestMedicalRecords::medicationsSplitAndDoses() {
    // The start and end keys are set even when their text is empty, while a dose left at its
    // default is a null string and leaves the key out. That is how the last dose check gets an
    // entry with no dose.
    const auto med = [](const QString &start, const QString &end, const QString &dose = {}) {
        Entry entry{{"startDate", start}, {"endDate", end}};
        if (!dose.isNull())
            entry.insert("dose", dose);
        return entry;
    };
    EntryMap map;
    map.insert("ended", med("2020-01-01T00:00:00", utcText(now.addSecs(-60))));
    map.insert("old-start", med("2021-06-01T00:00:00", utcText(now.addDays(1))));
    map.insert("no-end", med("2022-01-01T00:00:00", ""));
    map.insert("no-start", med("", "2030-01-01T00:00:00"));
    map.insert("new-start", med("2023-06-01T00:00:00", "2030-01-01T00:00:00"));
    // An end equal to now counts as ended, matching the appointment at exactly now, which counts
    // as past.
    map.insert("ends-now", med("2019-01-01T00:00:00", utcText(now)));
    map.insert("garbled-end", med("2022-06-01T00:00:00", "31/12/2025"));
    // Both lists run by start date, newest first, with an entry without a start last: 2023-06,
    // 2022-06, 2022-01, 2021-06, then "no-start". The past list confirms that the start decides:
    // "ended" started in 2020 and comes before "ends-now" from 2019, although "ends-now" has the
    // later end.
    const MedicationSections sections = splitMedications(map, now);
    // Without a readable end a medication may still be taken: it is listed as current.
    QCOMPARE(ids(sections.current),
             (QStringList{"new-start", "garbled-end", "no-end", "old-start", "no-start"}));
    QCOMPARE(ids(sections.past), (QStringList{"ended", "ends-now"}));
    QCOMPARE(medicationDateText("2024-03-05T09:15:00"), "9:15am Tue 05 Mar 2024");
    // A text that cannot be read as a date is shown as stored rather than hidden. The next check
    // does the same for 30 February, which has the right shape but is no real day; only an empty
    // text becomes "N/A".
    QCOMPARE(medicationDateText("31/12/2025"), "31/12/2025");
    QCOMPARE(medicationDateText("2024-02-30T00:00:00"), "2024-02-30T00:00:00");
    QCOMPARE(medicationDateText(""), "N/A");

    // Exactly the four-zero decimals are cut, for each number in the text: "500.0000mg 2.0000
    // tablets" loses both, while "10.00 mg" keeps its two zeros.
    QCOMPARE(doseValue(med("", "", "10.0000 mg")), "10 mg");
    QCOMPARE(doseValue(med("", "", "500.0000mg 2.0000 tablets")), "500mg 2 tablets");
    QCOMPARE(doseValue(med("", "", "10.00 mg")), "10.00 mg");
    QCOMPARE(doseValue(med("", "")), "N/A");
}

void TestMedicalRecords::metricsRows() {
    models::RecordMap measures;
    measures.insert("medicationUsageRecord", QString("Reviewed"));
    // Measures come as a single text or as a list with the newest value last. The row shows the
    // last one, so "3.1", "2.4" gives 2.4 and the glucose list below gives 5.2.
    measures.insert("ACR", QStringList{"3.1", "2.4"});
    measures.insert("HbA1c", QStringList{"53"});
    measures.insert("eGFR", QStringList{"88"});
    // The percentage is shown with one decimal: "85" becomes "85.0 %", and "92.5" further down
    // stays as it is.
    measures.insert("FEV1prePercent", QString("85"));
    measures.insert("BloodGlucose", QStringList{"6.1", "5.2"});
    measures.insert("hearingAssessment", QString("Normal"));
    measures.insert("CholesterolLevel", QStringList{"4.9"});
    // Each row is the metric, its value with the unit, and the range. No cardiovascular risk was
    // inserted, yet its row is there with "No record"; the rows have a fixed order that other code
    // may index by.
    const QList<QStringList> expected = {
        {"Medication record", "Reviewed", ""},
        {"ACR", "2.4 mg/mmol", "0 - 35"},
        {"HbA1c", "53 mmol/mol", "20 - 140"},
        {"eGFR", QString("88 mL/min/1.73m") + QChar(0x00B2), "0 - 100"},
        {"FEV1 Percentage", "85.0 %", "0 - 120"},
        {"Blood Glucose Level", "5.2 mmol/L", "0 - 10"},
        {"Cardiovascular Risk", "No record", ""},
        {"Hearing Assessment", "Normal", ""},
        {"Cholesterol Level", "4.9 mmol/L", "0 - 10"},
    };
    QCOMPARE(clinicalObservationsInfoRows(measures), expected);

    measures.insert("FEV1prePercent", QString("92.5"));
    QCOMPARE(clinicalObservationsInfoRows(measures).at(4).at(1), "92.5 %");
}

void TestMedicalRecords::metricsRowsLeaveOutMeasuresWithoutValues() {
    models::RecordMap measures;
    measures.insert("ACR", QStringList{"2.4"});
    // This measure is expected as a list, so a plain text counts as no value and the row is
    // dropped.
    measures.insert("HbA1c", QString("a text, not a list"));
    QStringList metrics;
    for (const QStringList &row : clinicalObservationsInfoRows(measures))
        metrics.append(row.first() + "=" + row.at(1));
    // Two kinds of measure behave differently when empty. Those held as lists (HbA1c, eGFR, blood
    // glucose, cholesterol) lose their row, while those held as one text keep it and say "No
    // record".
    QCOMPARE(metrics, (QStringList{"Medication record=No record", "ACR=2.4 mg/mmol",
                                   "FEV1 Percentage=No record", "Cardiovascular Risk=No record",
                                   "Hearing Assessment=No record"}));
}

void TestMedicalRecords::observationRecords_data() {
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("shown");
    QTest::newRow("none") << QStringList{} << "N/A";
    // A lone value skips the rounding: "5.55" stays "5.55", where in a longer list it would become
    // "5.6". The space at the end is part of the result.
    QTest::newRow("one, as stored") << QStringList{"5.55"} << "5.55 ";
    // Stored oldest first, shown newest first. The halves need care: 5.55 has no exact binary form
    // and lies slightly below the half, so plain formatting to one decimal would give 5.5, and
    // 7.25 would give 7.2 under round-half-to-even.
    QTest::newRow("three, halves away from zero")
        << QStringList{"5.55", "6.0", "7.25"} << "7.3, 6.0, 5.6 ";
    QTest::newRow("two") << QStringList{"1.45", "8"} << "8.0, 1.5 ";
    // The oldest value, 1.0, falls away; the rest are rounded and turned round: 4.96 to 5.0, 3.04
    // to 3.0, then 2.0.
    QTest::newRow("newest three of four")
        << QStringList{"1.0", "2.0", "3.04", "4.96"} << "5.0, 3.0, 2.0 ";
    // A value that does not parse keeps its place and is shown unchanged, without spoiling its
    // neighbours.
    QTest::newRow("a value that is no number") << QStringList{"x", "4.44"} << "4.4, x ";
}

void TestMedicalRecords::observationRecords() {
    QFETCH(QStringList, values);
    QFETCH(QString, shown);
    // The namespace is needed: inside the class the bare name would find this test slot instead of
    // the function under test.
    QCOMPARE(plovar::observationRecords(values, ""), shown);
}

void TestMedicalRecords::observationsStartFromTheClinic() {
    models::RecordMap clinic;
    clinic.insert("Height", QStringList{"170.4", "171.6"});
    clinic.insert("Weight", QStringList{"80.5"});
    clinic.insert("waistCircumference", QString("92.4"));
    clinic.insert("smokingStatus", QString("Smoker (clinic wording)"));

    // Nothing stored: the clinic's values, rounded, become the start.
    ObservationStart start = startObservations({}, clinic);
    // The newest clinic height, 171.6, is rounded to a whole number. The weight shows that a half
    // goes up: 80.5 becomes 81.
    QCOMPARE(start.height, "172");
    QCOMPARE(start.weight, "81");
    QCOMPARE(start.waist, "92");
    QCOMPARE(start.smokingStatus, "Smoker (clinic wording)");
    // The rounded start also goes into the observations, so it becomes the first entry of the
    // history.
    QCOMPARE(start.observations.value("Height"), "172");
    QCOMPARE(observationLatest(start.observations.value("Height"), " cm"), "172 cm");
    QVERIFY(!start.observations.contains("TimeStamp"));

    // Stored histories win; an empty last entry is skipped.
    start = startObservations({{"Height", "165,168"}, {"Weight", "81,"}, {"SmokingStatus", "a,b"}},
                              clinic);
    // A stored history is one text with commas between the entries, oldest first, so "165,168"
    // gives 168 and the clinic's 171.6 is ignored.
    QCOMPARE(start.height, "168");
    QCOMPARE(start.weight, "81");
    QCOMPARE(start.smokingStatus, "b");
    QCOMPARE(start.observations.value("Height"), "165,168");
    QCOMPARE(observationLatest("81,", " kg"), "81 kg");
    QCOMPARE(observationLatest("", " kg"), "No record");
    // With nothing between the commas there is no latest entry, and the unit is left off the "No
    // record" text.
    QCOMPARE(observationLatest(",", " kg"), "No record");
    QCOMPARE(observationLatest("a,Non-smoker (never smoked)", ""), "Non-smoker (never smoked)");

    // No clinic values either: empty fields.
    start = startObservations({}, {});
    QCOMPARE(start.height, QString());
    QCOMPARE(start.smokingStatus, QString());
}

void TestMedicalRecords::glucoseFormatterSequences_data() {
    QTest::addColumn<QStringList>("typed"); // the text after each key
    QTest::addColumn<QStringList>("shown"); // what the field then shows ("|" is the cursor)
    // 123 is above the upper limit, so the field jumps to 20.00 with the cursor just after the
    // point.
    QTest::newRow("1 2 3") << QStringList{"1", "12", "123"} << QStringList{"1|", "12|", "20.|00"};
    // Typing the point adds a zero behind the cursor, so the next digit goes in before it.
    QTest::newRow("5 and a point") << QStringList{"5", "5."} << QStringList{"5|", "5.|0"};
    // In "5.12|0" the text is 5.120: the filler zero is the third decimal and is cut, leaving
    // 5.12. A third decimal typed after that is cut the same way.
    QTest::newRow("three decimals") << QStringList{"5", "5.", "5.1|0", "5.12|0", "5.123"}
                                    << QStringList{"5|", "5.|0", "5.1|0", "5.12|", "5.12|"};
    // A letter empties the whole field, unlike in the height and weight style fields below, where
    // the edit is refused and the old text stays.
    QTest::newRow("a letter") << QStringList{"5", "5.", "5.1|0", "5.1a|0"}
                              << QStringList{"5|", "5.|0", "5.1|0", "|"};
    QTest::newRow("a digit after 20.00")
        << QStringList{"20.00", "20.001"} << QStringList{"20.00|", "20.00|"};
    // No zero is put before the point here; it is added when the record is written, where ".5"
    // becomes "0.5".
    QTest::newRow("a leading point") << QStringList{".", ".5|0"} << QStringList{".|0", ".5|0"};
}

void TestMedicalRecords::glucoseFormatterSequences() {
    QFETCH(QStringList, typed);
    QFETCH(QStringList, shown);
    // Each typed text is the field's text after the key, "|" marking the
    // cursor (at the end when there is none); the edit starts from what the
    // field showed before.
    const auto parse = [](const QString &marked) {
        const qsizetype at = marked.indexOf('|');
        QString text = marked;
        text.remove('|');
        return EditValue{text, at < 0 ? int(text.size()) : int(at)};
    };
    const auto mark = [](const EditValue &value) {
        QString text = value.text;
        return text.insert(value.cursor, '|');
    };
    EditValue current;
    for (qsizetype i = 0; i < typed.size(); ++i) {
        // Each result is the old value of the next step, so a row is one typing session and its
        // steps depend on their order. Both lists of a row must have the same length, as shown is
        // read by the index of typed.
        current = formatGlucoseEdit(current, parse(typed.at(i)));
        QCOMPARE(mark(current), shown.at(i));
    }
}

void TestMedicalRecords::measureFieldEdits_data() {
    QTest::addColumn<QString>("before"); // the field before the edit ("|" is the cursor)
    QTest::addColumn<QString>("edited"); // the text the edit would make
    QTest::addColumn<QString>("shown");  // what the field then shows
    // fromUtf8 matters for the row with the non-ASCII digit, whose character takes two bytes in
    // the literal.
    const auto row = [](const char *name, const char *before, const char *edited,
                        const char *shown) {
        QTest::newRow(name) << QString::fromUtf8(before) << QString::fromUtf8(edited)
                            << QString::fromUtf8(shown);
    };
    row("a decimal", "81|", "81.|", "81.|");
    row("its digit", "81.|", "81.5|", "81.5|");
    // A comma is taken as the decimal sign and turned into a point, so what is kept has one form.
    row("a decimal comma", "81|", "81,|", "81.|");
    row("a leading point", "|", ".|", ".|");
    row("a point inside", "8|15", "8.|15", "8.|15");
    row("a second point", "81.5|", "81.5.|", "81.5|");
    row("a comma after a point", "8.1|", "8.1,|", "8.1|");
    row("a letter", "8|1", "8a|1", "8|1");
    // A unit after the number is dropped and the number kept, while a letter between digits, as in
    // the row above, refuses the edit.
    row("a pasted unit", "|", "81.5 kg|", "81.5|");
    // With the comma read as a decimal sign, this text has two of them, so nothing is taken and
    // the field stays empty rather than showing 1.234.
    row("pasted thousands", "|", "1,234.5|", "|");
    // The character is an Arabic-Indic one. QChar::isDigit would accept it, so the digits have to
    // be checked as ASCII.
    row("a non-ASCII digit", "8|", "8\u0661|", "8|");
    // Clearing the field is a valid edit. Were it refused, 81.5 would come back and the patient
    // could not empty the field.
    row("emptied", "81.5|", "|", "|");
}

void TestMedicalRecords::measureFieldEdits() {
    QFETCH(QString, before);
    QFETCH(QString, edited);
    QFETCH(QString, shown);
    // Every text in the table must carry the "|": without it the cursor would be -1, as there is
    // no fallback to the end of the text here.
    const auto parse = [](QString marked) {
        const qsizetype at = marked.indexOf('|');
        marked.remove('|');
        return EditValue{marked, int(at)};
    };
    // The formatter sees the edited text alone and returns nothing for a refused edit; putting the
    // old text and cursor back is left to the caller.
    const std::optional<EditValue> kept = formatMeasureEdit(parse(edited));
    // An edit that is not taken leaves the field as it was.
    const EditValue result = kept.value_or(parse(before));
    QString marked = result.text;
    QCOMPARE(marked.insert(result.cursor, '|'), shown);
}

void TestMedicalRecords::profileSummary() {
    // The profile is written by the app's own generator and read back, so the check covers both
    // sides: "dob" goes in and comes out as "bday".
    const QString body = models::genPrivateProfileBody(
        {{"name", "Ann Example"}, {"dob", "1980-02-03"}}, QStringLiteral("http://localhost/"));
    const OrderedMap<QString> summary = plovar::profileSummary(body);
    // The keys are there in a fixed order even for fields the profile was not given. A missing
    // gender reads "N/A", while a missing role is empty.
    QCOMPARE(summary.keys(),
             (QStringList{"bday", "role", "org", "country", "region", "gender", "name"}));
    QCOMPARE(summary.value("bday"), "1980-02-03");
    QCOMPARE(summary.value("gender"), "N/A");
    QCOMPARE(summary.value("role"), QString());
    QCOMPARE(summary.value("name"), "Ann Example");
    QCOMPARE(plovar::profileSummary("").value("name"), QString());
}

void TestMedicalRecords::bloodGlucoseRecordReadsBack() {
    const QString webId = "http://localhost:3000/patient1/profile/card#me";
    const models::GlucoseSaveTime time = models::GlucoseSaveTime::at(
        QDateTime(QDate(2024, 1, 1), QTime(8, 15), QTimeZone::systemTimeZone()));
    QCOMPARE(time.saveTime, "2024-01-01T08:15:00Z");
    QCOMPARE(time.timeStamp, "20240101T081500");

    // Splitting the server address at "/" gives the scheme, an empty part and then the host, hence
    // value(2). The label uses this configured host with its dots as underscores, not the
    // localhost of the WebID.
    const QString component = QString::fromLatin1(plovar::settings::defaultSolidServer)
                                  .split('/')
                                  .value(2)
                                  .replace('.', '_');
    const QString label = models::bloodGlucoseLabel(webId, "pre-breakfast", time.timeStamp);
    QCOMPARE(label, component + "_patient1-pre-breakfast-20240101T081500");
    // The subject ends in the first ten hex digits of the label's SHA-1. The label holds the kind
    // and the time, so a change to its format also changes the subject of every record written
    // afterwards.
    const QString digest = QString::fromLatin1(pod_crypto::sha1(label.toUtf8()).toHex().left(10));
    const QString subjectName = "BGO-patient1-" + digest;
    QCOMPARE(models::bloodGlucoseSubject(webId, label), models::ns::shData() + subjectName);

    // The values are given as the field may leave them, with a bare point in front or behind, and
    // are completed on writing: ".5" to "0.5" and "6." to "6.0".
    const QString text = models::addBloodGlucoseRecords(
        models::bloodGlucoseTemplate(), {{"pre-breakfast", ".5"}, {"pre-dinner", "6."}}, webId,
        time);
    // The record as written, prefixes and all.
    QVERIFY2(text.contains("\nsh-data:" + subjectName +
                           "\n    a owl:NamedIndividual, "
                           "sh-onto:BloodGlucoseObservation ;\n    rdfs:label \"" +
                           label +
                           "\"^^xsd:string ;\n    sh-onto:recordTime \"2024-01-01T08:15:00Z\""
                           "^^xsd:dateTimeStamp ;\n    sh-onto:updateTime \"2024-01-01T08:15:00Z\""
                           "^^xsd:dateTimeStamp ;\n    sh-onto:type \"pre-breakfast\"^^xsd:string ;"
                           "\n    sh-onto:value \"0.5\"^^xsd:float ."),
             qPrintable(text));
    QVERIFY(text.startsWith("@prefix sh-data: <" + models::ns::shData() +
                            "> .\n@prefix sh-onto: <" + models::ns::shOnto() + "> ."));

    // The reader files them under their kinds.
    const models::BloodGlucoseMap read = models::fetchBloodSugarData(text);
    // All three kinds are present although two were saved, so callers can look up "pre-lunch" and
    // find an empty map. Within a kind the readings are keyed by their save time.
    QCOMPARE(read.keys(), (QStringList{"pre-breakfast", "pre-lunch", "pre-dinner"}));
    QCOMPARE(read.value("pre-breakfast"), (OrderedMap<QString>{{"2024-01-01T08:15:00Z", "0.5"}}));
    QVERIFY(read.value("pre-lunch").isEmpty());
    QCOMPARE(read.value("pre-dinner"), (OrderedMap<QString>{{"2024-01-01T08:15:00Z", "6.0"}}));

    // Two kinds of one save: same time, other labels and subjects.
    const QString lunch = models::bloodGlucoseLabel(webId, "pre-lunch", time.timeStamp);
    QVERIFY(lunch != label);
    QVERIFY(models::bloodGlucoseSubject(webId, lunch) != models::bloodGlucoseSubject(webId, label));
}

void TestMedicalRecords::bloodGlucoseRecordsFollowTheStoredOnes() {
    const QString webId = "http://localhost:3000/patient1/profile/card#me";
    const auto at = [](int day) {
        return models::GlucoseSaveTime::at(
            QDateTime(QDate(2024, 1, day), QTime(7, 0), QTimeZone::systemTimeZone()));
    };
    const QString first = models::addBloodGlucoseRecords(models::bloodGlucoseTemplate(),
                                                         {{"pre-lunch", "5.1"}}, webId, at(1));
    const QString second =
        models::addBloodGlucoseRecords(first, {{"pre-lunch", "6.2"}}, webId, at(2));
    // Everything before the first record, the prefixes included, must come through unchanged, and
    // the new record goes after the stored one.
    QVERIFY(second.startsWith(first.left(first.indexOf("sh-data:BGO"))));
    QVERIFY(second.indexOf("\"5.1\"") < second.indexOf("\"6.2\""));
    QCOMPARE(models::fetchBloodSugarData(second).value("pre-lunch").keys(),
             (QStringList{"2024-01-01T07:00:00Z", "2024-01-02T07:00:00Z"}));
    // A stored text that is not Turtle is refused, not replaced.
    QVERIFY_THROWS_EXCEPTION(
        models::ReaderError,
        models::addBloodGlucoseRecords("not turtle", {{"pre-lunch", "1"}}, webId, at(3)));
}

// QTEST_MAIN is not used because the zone has to be set before Qt first asks for it. The tests
// rely on it through toLocalTime(). The global "now" is built before main() runs, which does no
// harm since it is given in UTC.
int main(int argc, char **argv) {
    qputenv("TZ", "Australia/Brisbane");
    // Makes the C library read TZ again after the change.
    tzset();
    QCoreApplication app(argc, argv);
    TestMedicalRecords test;
    // The number of failed tests becomes the exit code, so zero means that all passed.
    return QTest::qExec(&test, argc, argv);
}

#include "test_medical_records.moc"
