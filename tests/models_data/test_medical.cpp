// Clinic records, measurement series and blood-glucose readings read from
// their Turtle texts.
#include <models/main/namespaces.h>
#include <models/main/ontology.h>
#include <models/providers/app_state.h>
#include <models/rdf/medical_data.h>

#include <QTest>

using namespace models;

namespace {

// The records built here use these prefixes, and a prefixed name whose prefix is not declared
// makes the whole text fail to parse.
QString prefixes() {
    return "@prefix sh-data: <" + ns::shData() + "> .\n@prefix sh-onto: <" + ns::shOnto() +
           "> .\n@prefix xsd: <http://www.w3.org/2001/XMLSchema#> .\n";
}

// A clinic record: two HbA1c readings, a Weight text before Weight readings,
// a reading with two numbers, a block that begins with its value, bad values
// and see-and-do options.
QString clinicRecord() {
    // In a raw string the backslashes stay in the text, so \" reaches the Turtle parser as an
    // escaped quote. The order of the blocks matters: tests below expect keys in the order first
    // met and the last text of a repeated predicate.
    return prefixes() + R"(
sh-data:Patient sh-onto:commentDoctor "Walk \"every\" day" ;
    sh-onto:Weight "not weighed" ;
    sh-onto:cardiovascularRisk "Low" .
sh-data:HbA1c-001 a sh-onto:HbA1c ;
    sh-onto:value "48"^^xsd:float ;
    sh-onto:observedTime "2023-01-05T09:00:00" .
sh-data:HbA1c-002 a sh-onto:HbA1c ;
    sh-onto:value "52"^^xsd:float ;
    sh-onto:observedTime "2023-04-05T10:30:00+10:00" .
sh-data:Weight-1 a sh-onto:Weight ;
    sh-onto:value "80" ;
    sh-onto:bmiValue "27.5" ;
    sh-onto:observedTime "2023-02-30T10:00:00" .
sh-data:eGFR-1 sh-onto:value "90" ;
    sh-onto:observedTime "2023-03-01T08:00:00Z" .
sh-data:ACR-1 a sh-onto:ACR ;
    sh-onto:value "high" ;
    sh-onto:observedTime "yesterday" .
sh-data:SeeAndDoOption-Walking sh-onto:selected "Yes" ;
    sh-onto:time "Morning" ;
    sh-onto:option "30 minutes" .
sh-data:SeeAndDoOption-Swimming sh-onto:selected "No" ;
    sh-onto:time "Evening" ;
    sh-onto:option "laps" .
sh-data:SeeAndDoOption-Reading sh-onto:selected "Yes" ;
    sh-onto:time "" ;
    sh-onto:option "books" .
)";
}

// One complete reading, with a datatype on its time, kind and value. The expected maps hold the
// bare texts, so the datatypes must be gone after reading.
QString reading(const QString &id, const QString &time, const QString &kind, const QString &value) {
    return "sh-data:BGO-" + id + " a sh-onto:BloodGlucoseObservation ;\n    sh-onto:recordTime \"" +
           time + "\"^^xsd:dateTimeStamp ;\n    sh-onto:type \"" + kind +
           "\"^^xsd:string ;\n    sh-onto:value \"" + value + "\"^^xsd:float .\n";
}

// The three meals are there even when they hold no reading, so meals({}, {}, {}) differs from an
// empty BloodGlucoseMap, which stands for a text that could not be used.
BloodGlucoseMap meals(const OrderedMap<QString> &breakfast, const OrderedMap<QString> &lunch,
                      const OrderedMap<QString> &dinner) {
    return {{"pre-breakfast", breakfast}, {"pre-lunch", lunch}, {"pre-dinner", dinner}};
}

} // namespace

class TestMedical : public QObject {
    Q_OBJECT

private slots:
    // The reader appends three entries in a fixed order: the record, the see-and-do options and
    // the series. Code that reads the list goes by these positions.
    void recordMapCollectsMeasureValuesAndLastTexts() {
        QVariantList list;
        updateMedicalInfoMap(clinicRecord(), list);
        QCOMPARE(list.size(), 3);
        const RecordMap record = list.at(0).value<RecordMap>();
        // Swimming is missing because its "selected" is "No"; the other two keep the order of the
        // text.
        QCOMPARE(list.at(1).value<SeeAndDoMap>().keys(), (QStringList{"Walking", "Reading"}));
        QCOMPARE(list.at(2).value<SeriesMap>().size(), 4);
        QCOMPARE(record.value("commentDoctor"), RecordValue(QString("Walk \"every\" day")));
        QCOMPARE(record.value("cardiovascularRisk"), RecordValue(QString("Low")));
        // A measure holds a list of texts in the order they were read, while other predicates hold
        // a single text. The texts are not turned into numbers here.
        QCOMPARE(record.value("HbA1c"), RecordValue(QStringList{"48", "52"}));
        // A text under the measure's name comes first in its list.
        QCOMPARE(record.value("Weight"), RecordValue(QStringList{"not weighed", "80"}));
        QCOMPARE(record.value("eGFR"), RecordValue(QStringList{"90"}));
        // The record keeps "high" although it is no number; the series of the same measure leaves
        // it out.
        QCOMPARE(record.value("ACR"), RecordValue(QStringList{"high"}));
        QCOMPARE(record.value("bmiValue"), RecordValue(QString("27.5")));
        // Three subjects have an option, "30 minutes", "laps" and "books", and the last one read
        // wins. Whether the option was selected plays no part in the record.
        QCOMPARE(record.value("option"), RecordValue(QString("books")));
        // The subjects with a value in this text all begin with the name of a measure, so nothing
        // is left over for the plain "value" key.
        QVERIFY(!record.contains("value"));
        QCOMPARE(record.keys().first(), QStringLiteral("commentDoctor"));
    }

    // A value of a subject that names no measure is kept under "value", the
    // last one; one of a subject that names a measure only after its start
    // is kept nowhere; one of a subject named for two measures goes to both.
    void recordMapValuesOfOtherSubjects() {
        const std::optional<MedicalInfo> info = readMedicalInfo(prefixes() + R"(
sh-data:Risk-1 sh-onto:value "low" .
sh-data:LatestHbA1c sh-onto:value "50" .
sh-data:Risk-2 sh-onto:value "medium" .
sh-data:HbA1c-1 sh-onto:value "48" .
sh-data:WeightHeight-1 sh-onto:value "x" .
)");
        QVERIFY(info);
        // Risk-1 and Risk-2 name no measure and share one key, so "medium" replaces "low".
        QCOMPARE(info->record.value("value"), RecordValue(QString("medium")));
        // LatestHbA1c has the measure's name inside, not at the start, so its "50" is in neither
        // this list nor "value".
        QCOMPARE(info->record.value("HbA1c"), RecordValue(QStringList{"48"}));
        QCOMPARE(info->record.value("Weight"), RecordValue(QStringList{"x"}));
        // WeightHeight-1 begins with Weight, so its "x" is found under Weight, and no Height entry
        // is made from it.
        QVERIFY(!info->record.contains("Height"));
    }

    void seeAndDoHasTheSelectedOptionsOnly() {
        const std::optional<MedicalInfo> info = readMedicalInfo(clinicRecord());
        QVERIFY(info);
        // The predicate "option" appears under the key "comment". Reading has an empty time in the
        // text, and an empty text makes no key.
        const SeeAndDoMap expected{
            {"Walking", OrderedMap<QString>{{"selected", "Yes"},
                                            {"time", "Morning"},
                                            {"comment", "30 minutes"}}},
            {"Reading", OrderedMap<QString>{{"selected", "Yes"}, {"comment", "books"}}},
        };
        // Comparing the names first lets a failure print both lists; the QVERIFY on the whole map
        // can tell only true or false.
        QCOMPARE(info->seeAndDo.keys(), expected.keys());
        QVERIFY(info->seeAndDo == expected);
    }

    void seriesPerMeasureInTimeOrder() {
        AppState state;
        // This overload stores the same three entries in the application state instead of a
        // caller's list.
        updateMedicalInfoMap(clinicRecord(), state);
        QCOMPARE(state.medicalDataInfo().size(), 3);
        const SeriesMap series = state.medicalDataInfo().at(2).value<SeriesMap>();
        // Measures stand in the order the text first has them, not by name.
        QCOMPARE(series.keys(), (QStringList{"HbA1c", "Weight", "eGFR", "ACR"}));

        const MeasureSeries hba1c = series.value("HbA1c");
        QCOMPARE(hba1c.values, (QList<double>{48, 52}));
        // The clock time as written, whatever the zone.
        QCOMPARE(hba1c.times, (QStringList{"2023-01-05 09:00:00", "2023-04-05 10:30:00"}));
        // This field keeps the text as it was written, with its T and zone, where the times list
        // has the rewritten form.
        QCOMPARE(hba1c.last, QStringLiteral("2023-04-05T10:30:00+10:00"));

        // Two numbers of one subject: the later one; 30 February is no time.
        const MeasureSeries weight = series.value("Weight");
        // bmiValue counts as a number of Weight-1 just as value does, so 27.5 replaces 80. The
        // record map keeps the two under separate names.
        QCOMPARE(weight.values, (QList<double>{27.5}));
        // The series now has one value and no time, so code must not assume that the two lists are
        // equally long.
        QVERIFY(weight.times.isEmpty());

        // A block that begins with its value keeps its first reading and time.
        const MeasureSeries egfr = series.value("eGFR");
        // eGFR-1 has no type statement at all; the start of its name is enough to assign it to the
        // measure.
        QCOMPARE(egfr.values, (QList<double>{90}));
        QCOMPARE(egfr.times, (QStringList{"2023-03-01 08:00:00"}));

        // A value that is no number and a time that is no date add nothing.
        const MeasureSeries acr = series.value("ACR");
        QVERIFY(acr.values.isEmpty());
        QVERIFY(acr.times.isEmpty());
        // The last text read is kept even when it could not be used: "high" came first, then
        // "yesterday".
        QCOMPARE(acr.last, QStringLiteral("yesterday"));
    }

    // The readers group statements by subject once; a subject whose
    // statements stand apart in the text reads as when they stand together.
    void aSubjectWhoseStatementsStandApart() {
        // The statements of HbA1c-001 lie on both sides of those of Weight-1, so a reader that
        // ended a subject when the next one began would take its value and its time for two
        // readings.
        const std::optional<MedicalInfo> info = readMedicalInfo(prefixes() + R"(
sh-data:HbA1c-001 sh-onto:value "48" .
sh-data:Weight-1 sh-onto:value "80" .
sh-data:HbA1c-001 sh-onto:value "50" ;
    sh-onto:observedTime "2023-01-05T09:00:00" .
sh-data:Weight-1 sh-onto:observedTime "2023-01-06T09:00:00" .
)");
        QVERIFY(info);
        // Two numbers of one subject give one value, the later.
        QCOMPARE(info->series.value("HbA1c").values, QList<double>{50});
        QCOMPARE(info->series.value("HbA1c").times, QStringList{"2023-01-05 09:00:00"});
        QCOMPARE(info->series.value("Weight").values, QList<double>{80});
        QCOMPARE(info->series.value("Weight").times, QStringList{"2023-01-06 09:00:00"});
        // The record collects texts statement by statement and so keeps both, where the series has
        // only the later 50.
        QCOMPARE(info->record.value("HbA1c"), RecordValue(QStringList{"48", "50"}));

        // BGO-a has its kind first, then all of BGO-b follows, and only then come its time and
        // values. Read on its own, either part of BGO-a would be incomplete.
        const QString readings =
            prefixes() + "sh-data:BGO-a sh-onto:type \"pre-lunch\" .\n" +
            reading("b", "2023-05-01T08:00:00Z", "pre-breakfast", "6.1") +
            "sh-data:BGO-a sh-onto:recordTime \"2023-05-02T12:00:00Z\" ;\n"
            "    sh-onto:value \"5\" ; sh-onto:value \"9\" .\n";
        // Of the two values of BGO-a the first, "5", is kept; the measure series above keeps the
        // later number instead.
        QVERIFY(fetchBloodSugarData(readings) ==
                meals({{"2023-05-01T08:00:00Z", "6.1"}}, {{"2023-05-02T12:00:00Z", "5"}}, {}));
    }

    // One read of a clinic record gives what the two readers give.
    void clinicRecordReadOnce_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("record") << clinicRecord();
        QTest::newRow("blank") << " ";
        QTest::newRow("not turtle") << "this is not turtle";
    }
    void clinicRecordReadOnce() {
        QFETCH(QString, text);
        // The second argument asks for the medical information too. With false, as at the end of
        // this test, info stays empty even for a good record.
        const ClinicRecord once = readClinicRecord(text, true);
        ApptMedData entries;
        // extractApptMedData() throws on text that does not parse, while the combined reader is
        // expected to return empty entries. Swallowing the exception leaves the entries empty,
        // ready for the comparison.
        try {
            entries = extractApptMedData(text);
        } catch (const std::exception &) {
        }
        QVERIFY(once.entries == entries);
        const std::optional<MedicalInfo> info = readMedicalInfo(text);
        // Must come before the block below: if only one side had a value, once.info would be read
        // while empty.
        QCOMPARE(once.info.has_value(), info.has_value());
        if (info) {
            QVERIFY(once.info->record == info->record);
            QVERIFY(once.info->seeAndDo == info->seeAndDo);
            QVERIFY(once.info->series == info->series);
        }
        QVERIFY(!readClinicRecord(text, false).info);
    }

    // A map keeps the order keys were first set in, whatever its size.
    void orderedMapKeepsFirstSetOrder_data() {
        QTest::addColumn<int>("size");
        QTest::newRow("a few") << 3;
        QTest::newRow("thousands") << 3000;
    }
    void orderedMapKeepsFirstSetOrder() {
        QFETCH(int, size);
        OrderedMap<QString> map;
        QStringList keys;
        // Counting down makes the insertion order differ from any sorted order: for size 3 the
        // keys are "3", "2", "1", and a map that sorts would return "1" first.
        for (int i = size; i > 0; --i) {
            keys.append(QString::number(i));
            map.insert(keys.last(), "first");
        }
        // Setting a key again keeps its place; a missing key is made at the end.
        map.insert(keys.first(), "again");
        // The index operator makes the missing key before the value is assigned to it.
        map["new"] = "made";
        QCOMPARE(map.keys(), keys + QStringList{"new"});
        QCOMPARE(map.value(keys.first()), QStringLiteral("again"));
        QCOMPARE(map.value(keys.last()), QStringLiteral("first"));
        QCOMPARE(map.value("none", "fallback"), QStringLiteral("fallback"));
        // Asking for "none" with a fallback just above has not made that key.
        QVERIFY(map.contains("new") && !map.contains("none"));
        // A copy is a map of its own.
        const OrderedMap<QString> copy = map;
        // Changes an existing key after the copy was made: the copy must still say "first", and
        // two maps with the same keys but one differing value must compare unequal.
        map.insert(keys.last(), "changed");
        QCOMPARE(copy.value(keys.last()), QStringLiteral("first"));
        QVERIFY(copy != map);
        // Clearing must also forget where keys were found, so a lookup of "new" fails afterwards.
        map.clear();
        QVERIFY(!map.contains("new") && map.isEmpty());
    }

    // A value becomes a number only if the whole text, apart from blanks around it, is one finite
    // decimal number. An empty list means that nothing was added to the series.
    void numbers_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QList<double>>("values");
        QTest::newRow("integer") << "7" << QList<double>{7};
        QTest::newRow("decimal") << "5.25" << QList<double>{5.25};
        QTest::newRow("leading point") << ".5" << QList<double>{0.5};
        QTest::newRow("exponent") << "1e3" << QList<double>{1000};
        QTest::newRow("negative") << "-2" << QList<double>{-2};
        QTest::newRow("blanks") << " 6 " << QList<double>{6};
        // A number followed by other text is refused, not cut down to 5.
        QTest::newRow("unit") << "5 mmol" << QList<double>{};
        QTest::newRow("comma") << "5,5" << QList<double>{};
        QTest::newRow("empty") << "" << QList<double>{};
        QTest::newRow("not a number") << "NaN" << QList<double>{};
        // 1e999 is well formed but beyond the range of a double, about 1.8e308, so it would become
        // infinity; it is dropped like NaN.
        QTest::newRow("infinite") << "1e999" << QList<double>{};
        QTest::newRow("hex") << "0x1F" << QList<double>{};
        // Digits may be missing after the point or before it, as in ".5", but not on both sides:
        // the point alone below gives nothing.
        QTest::newRow("trailing point") << "5." << QList<double>{5};
        QTest::newRow("signed exponent") << "+2.5E-1" << QList<double>{0.25};
        QTest::newRow("tab and newline") << "\t8\n" << QList<double>{8};
        QTest::newRow("point alone") << "." << QList<double>{};
        QTest::newRow("exponent without digits") << "1e" << QList<double>{};
        QTest::newRow("two signs") << "+-5" << QList<double>{};
        QTest::newRow("two numbers") << "5 5" << QList<double>{};
        // Only the digits 0 to 9 count. This character is a decimal digit in Unicode too, so a
        // general digit test would let it through.
        QTest::newRow("Arabic-Indic digit") << QString(QChar(0x0665)) << QList<double>{};
        // Plain blanks, tabs and newlines around a number are dropped, but a no-break space is
        // not, so the text is no number.
        QTest::newRow("no-break space") << QString(QChar(0x00A0)) + "5" << QList<double>{};
    }
    void numbers() {
        QFETCH(QString, value);
        QFETCH(QList<double>, values);
        SeriesMap series;
        SeenSubjects seen;
        const QString subject = ns::shData() + "BloodGlucose-1";
        // The statement is subject, predicate and value. The first name is matched against the
        // start of the subject, the second is the key the series is kept under, so a BloodGlucose
        // subject ends up in "BGO".
        updateHealthMap({subject, ns::shOnto() + "value", value}, series, "BloodGlucose", "BGO",
                        seen);
        QCOMPARE(series.value("BGO").values, values);
        // The raw text is stored whether or not it was a number, with its blanks: " 6 " stays " 6
        // ".
        QCOMPARE(series.value("BGO").last, value);
    }

    void updateHealthMapLeavesOtherMeasuresAlone() {
        SeriesMap series;
        SeenSubjects seen;
        updateHealthMap({ns::shData() + "Height-1", ns::shOnto() + "value", "170"}, series,
                        "Weight", "Weight", seen);
        // The name fits the measure, but the address is not in the sh-data namespace, so the
        // statement is not taken.
        updateHealthMap({"https://example.org/HbA1c-1", ns::shOnto() + "value", "1"}, series,
                        "HbA1c", "HbA1c", seen);
        // A statement that is passed over must not leave an empty series behind, nor mark its
        // subject as seen.
        QVERIFY(series.isEmpty());
        QVERIFY(!seen.contains("Height-1"));
    }

    void recordThatDoesNotParseLeavesTheListAsItWas_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("not turtle") << "this is not turtle";
        // The form is valid Turtle, but ex: is declared nowhere, which is an error for the whole
        // text.
        QTest::newRow("unknown prefix") << "ex:a ex:b ex:c .";
    }
    void recordThatDoesNotParseLeavesTheListAsItWas() {
        QFETCH(QString, text);
        // The entry that is already there shows that a failed read neither clears the list nor
        // appends part of a result.
        QVariantList list{QStringLiteral("kept")};
        updateMedicalInfoMap(text, list);
        QCOMPARE(list, QVariantList{QStringLiteral("kept")});
        AppState state;
        updateMedicalInfoMap(text, state);
        QVERIFY(state.medicalDataInfo().isEmpty());
    }

    void appointmentsAndMedications() {
        // Subjects are sorted by how their names begin, AppointmentEntry or MedicationEntry.
        // MedicationEntry-7 has no type statement and still counts; Other belongs to neither and
        // is left out.
        const QString text = prefixes() + R"(
sh-data:AppointmentEntry-1 a sh-onto:Appointment ;
    sh-onto:dateTime "2023-05-01T10:00:00" ;
    sh-onto:location "Clinic; room 2" ;
    sh-onto:status "Booked" .
sh-data:MedicationEntry-7 sh-onto:medication "Metformin" ;
    sh-onto:dose "500 mg" .
sh-data:AppointmentEntry-2 sh-onto:dateTime "2023-06-01T09:00:00" .
sh-data:Other sh-onto:note "ignored" .
)";
        const ApptMedData data = extractApptMedData(text);
        QCOMPARE(data.appointments.keys(),
                 (QStringList{"AppointmentEntry-1", "AppointmentEntry-2"}));
        // Predicates lose their namespace, but the type's value keeps its full address. The
        // semicolon in "Clinic; room 2" is inside quotes and does not end the statement.
        QVERIFY(data.appointments.value("AppointmentEntry-1") ==
                (OrderedMap<QString>{{"type", ns::shOnto() + "Appointment"},
                                     {"dateTime", "2023-05-01T10:00:00"},
                                     {"location", "Clinic; room 2"},
                                     {"status", "Booked"}}));
        QCOMPARE(data.medications.keys(), QStringList{"MedicationEntry-7"});
        QCOMPARE(data.medications.value("MedicationEntry-7").value("dose"),
                 QStringLiteral("500 mg"));

        // A text with prefixes alone parses and gives empty maps; only text that cannot be parsed
        // throws.
        QVERIFY(extractApptMedData(prefixes()).appointments.isEmpty());
        QVERIFY_THROWS_EXCEPTION(std::exception, extractApptMedData("not turtle"));
    }

    void bloodGlucose_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<BloodGlucoseMap>("expected");

        // An empty text counts as a log without readings and gives the three empty meals, not the
        // empty map that marks unusable text.
        QTest::newRow("empty text") << QString() << meals({}, {}, {});
        QTest::newRow("template") << bloodGlucoseTemplate() << meals({}, {}, {});
        // The reading of 2 May is written before that of 1 May, so the expected order comes from
        // sorting by time within a meal. The Patient statement is no reading and is passed over.
        QTest::newRow("readings by time")
            << prefixes() + reading("a", "2023-05-02T08:00:00Z", "pre-breakfast", "5.5") +
                   reading("b", "2023-05-01T08:00:00Z", "pre-breakfast", "6.1") +
                   reading("c", "2023-05-01T12:00:00Z", "pre-lunch", "7") +
                   "sh-data:Patient sh-onto:name \"x\" .\n"
            << meals({{"2023-05-01T08:00:00Z", "6.1"}, {"2023-05-02T08:00:00Z", "5.5"}},
                     {{"2023-05-01T12:00:00Z", "7"}}, {});
        // One unusable reading empties the whole result: the good breakfast reading is given up
        // too, and not even the meal names remain. The same holds for a bad time and a missing
        // value below.
        QTest::newRow("unknown kind")
            << prefixes() + reading("a", "2023-05-02T08:00:00Z", "pre-breakfast", "5.5") +
                   reading("b", "2023-05-02T08:00:00Z", "bedtime", "5.5")
            << BloodGlucoseMap();
        QTest::newRow("bad time") << prefixes() +
                                         reading("a", "2023-05-02T08:00:00Z", "pre-lunch", "5.5") +
                                         reading("b", "second of May", "pre-lunch", "5.5")
                                  << BloodGlucoseMap();
        QTest::newRow("no value") << prefixes() +
                                         "sh-data:BGO-a sh-onto:type \"pre-lunch\" ;\n"
                                         "    sh-onto:recordTime \"2023-05-02T08:00:00Z\" .\n"
                                  << BloodGlucoseMap();
        QTest::newRow("short subject") << prefixes() + "<#me> sh-onto:type \"x\" .\n"
                                       << BloodGlucoseMap();
        // Text that does not parse gives the empty map here, where extractApptMedData() throws.
        QTest::newRow("not turtle") << "not turtle" << BloodGlucoseMap();
    }
    void bloodGlucose() {
        QFETCH(QString, text);
        QFETCH(BloodGlucoseMap, expected);
        const BloodGlucoseMap result = fetchBloodSugarData(text);
        QCOMPARE(result.keys(), expected.keys());
        // Checks the times meal by meal first, so a wrong order prints the two lists of times
        // instead of a bare false from the last comparison.
        for (const auto &[meal, readings] : expected)
            QCOMPARE(result.value(meal).keys(), readings.keys());
        QVERIFY(result == expected);
    }

    // Sorting works within each meal; the meals themselves keep their places, and an empty one
    // stays. Times are accepted with or without a zone.
    void orderingKeepsTheMealsAndSortsTheirTimes() {
        const BloodGlucoseMap map =
            meals({{"2023-05-02T08:00:00", "1"}, {"2023-05-01T08:00:00", "2"}}, {},
                  {{"2023-05-01T19:00:00Z", "3"}});
        const std::optional<BloodGlucoseMap> ordered = orderBloodGlucoseDataByTime(map);
        QVERIFY(ordered);
        QCOMPARE(ordered->keys(), map.keys());
        QCOMPARE(ordered->value("pre-breakfast").keys(),
                 (QStringList{"2023-05-01T08:00:00", "2023-05-02T08:00:00"}));
        // One text that is no time makes the whole result empty, instead of leaving that reading
        // out or at the end.
        QVERIFY(!orderBloodGlucoseDataByTime(meals({{"soon", "1"}}, {}, {})));
    }
};

// As these tests work on texts and maps, no application object is created. The moc file below
// holds the code for the Q_OBJECT class declared in this .cpp file.
QTEST_APPLESS_MAIN(TestMedical)
#include "test_medical.moc"
