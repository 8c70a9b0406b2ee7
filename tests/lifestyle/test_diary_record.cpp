// The diary record as the pod stores it: the word conversions, the
// identifiers, and the Turtle text of a save, byte for byte.
#include <models/main/namespaces.h>
#include <models/main/record_ids.h>
#include <models/rdf/diary_record.h>
#include <plovar/settings.h>
#include <rdf_graph/error.h>
#include <rdf_graph/graph.h>

#include <QTest>

using models::DiaryAnswers;
using models::OrderedMap;

namespace {

// The hour, minute and second have leading zeros, so a format that drops them shows up. The same
// text goes into the labels and the identifiers of the records built below.
const QString recordTime = QStringLiteral("2024-03-05T09:07:02");

// The record's lines that hold the text.
QStringList linesWith(const QString &record, const QString &text) {
    // Plain text search, case-sensitive, with the lines in their order in the record. Tests count
    // the result, which relies on the writer putting one predicate with all its objects on one
    // line.
    QStringList found;
    for (const QString &line : record.split(u'\n')) {
        if (line.contains(text))
            found.append(line);
    }
    return found;
}

// The golden record holds these namespaces and the server's host as literal text, and the build's
// settings can change them. The test that uses it asks here first and is skipped when they differ.
bool defaultSettings() {
    return QLatin1String(plovar::settings::defaultSolidServer) ==
               QLatin1String("http://localhost:3000/") &&
           models::ns::shData() == QLatin1String("https://plovar.example.org/data/solid-health#") &&
           models::ns::shOnto1() ==
               QLatin1String("https://ontologi.plovar.example.org/onto/solid-health#");
}

} // namespace

// Runs from the small conversions up to whole records. The names and digests checked first are the
// parts the golden record is made of, so when both fail, start with the small ones.
class TestDiaryRecord : public QObject {
    Q_OBJECT
private slots:
    void wordsAreConvertedPieceByPiece_data() {
        // A text is cut at blanks and underscores, each piece gets a capital first character and a
        // lower-case rest, and the pieces are joined with underscores.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("converted");
        QTest::newRow("frequency key") << "Turtle_eggs"
                                       << "Turtle_Eggs";
        // A hyphen does not separate, so "honey-comb" becomes "Honey-comb". In "(sugar" the first
        // character is the bracket, which has no capital, so the word stays in lower case.
        QTest::newRow("blanks and brackets") << "Wild Honey (sugar bag)_honey-comb"
                                             << "Wild_Honey_(sugar_Bag)_Honey-comb";
        // "(BURN" turns into "(burn" by the same rule: the bracket takes the place of the capital
        // and the rest is lowered.
        QTest::newRow("upper case is lowered") << "NONI fruit (BURN mayee)_juice"
                                               << "Noni_Fruit_(burn_Mayee)_Juice";
        // The empty piece between two separators is kept, so two blanks give two underscores and
        // are not merged into one.
        QTest::newRow("two separators in a row") << "a  b__c"
                                                 << "A__B__C";
        QTest::newRow("empty") << ""
                               << "";
    }
    void wordsAreConvertedPieceByPiece() {
        QFETCH(QString, text);
        QFETCH(QString, converted);
        QCOMPARE(models::convertString(text), converted);
    }

    // The outer and inner keys are joined and converted like a frequency key: "green ants" with
    // "tea" gives Green_Ants_Tea, and so does the frequency key "Green Ants_tea". That shared form
    // is how a purpose finds its intake despite the different case.
    void purposesFlattenUnderConvertedKeys() {
        const OrderedMap<OrderedMap<QString>> purposes{
            {"green ants", {{"abdomen", "Treatment"}, {"tea", "Prevention of Sickness"}}},
            {"wild honey (sugar bag)", {{"honey-comb", "Treatment"}}},
        };
        const OrderedMap<QString> flat = models::convertMap(purposes);
        // The flat map keeps the order of the nested one, item by item.
        QCOMPARE(flat.keys(), QStringList({"Green_Ants_Abdomen", "Green_Ants_Tea",
                                           "Wild_Honey_(sugar_Bag)_Honey-comb"}));
        QCOMPARE(flat.value("Green_Ants_Tea"), QStringLiteral("Prevention of Sickness"));
    }

    void identifiersAreTenHexDigitsOfSha1() {
        // Known answers of SHA-1: "abc" and the empty text.
        QCOMPARE(models::sha1Digest("abc"), QStringLiteral("a9993e3647"));
        // An empty text is hashed like any other and gives a normal identifier, not an empty one.
        QCOMPARE(models::sha1Digest(""), QStringLiteral("da39a3ee5e"));
        // UTF-8 bytes: "é" is C3 A9.
        QCOMPARE(models::sha1Digest(QStringLiteral("\u00e9")), QStringLiteral("bf15be717a"));
        // The expected host and port belong to the default server, so this comparison is made for
        // that setting alone.
        if (QLatin1String(plovar::settings::defaultSolidServer) ==
            QLatin1String("http://localhost:3000/"))
            QCOMPARE(models::webIdComponent(), QStringLiteral("localhost:3000"));
        // Holds whatever server is set: the component must come out without a dot even when the
        // host name has some.
        QVERIFY(!models::webIdComponent().contains(u'.'));
    }

    // The 450 milliseconds are cut off, not rounded or written. The UTC value is the same instant,
    // so it must be turned back into local time before it is formatted; where local time is UTC
    // the second check adds nothing to the first.
    void recordTimeIsLocalWithoutZone() {
        const QDateTime local(QDate(2024, 3, 5), QTime(9, 7, 2, 450));
        QCOMPARE(models::diaryRecordTime(local), recordTime);
        QCOMPARE(models::diaryRecordTime(local.toUTC()), recordTime);
    }

    void aSaveIsWrittenByteForByte() {
        // Skipped rather than failed, since other settings are a valid build and merely need
        // another text.
        if (!defaultSettings())
            QSKIP("the golden record is made with the default namespaces and server");
        DiaryAnswers answers;
        // The intakes are written in the order the answers were given, not by name: turtle, green
        // ants, wild honey. A map that sorts its keys would change the saved text.
        answers.frequencies = {{"Turtle_eggs", "2-3 times per week"},
                               {"Green Ants_abdomen", "1 time per week"},
                               {"Wild Honey (sugar bag)_honey-comb", "4 times per week"}};
        // The yams purpose has no frequency, so no intake carries it.
        answers.purposes = {{"green ants", {{"abdomen", "Treatment"}}},
                            {"yams", {{"yams", "Prevention of Sickness"}}}};
        // A free text gets a node of its own with otherType, but the diary entry does not link it
        // and it is no NamedIndividual. The quotation marks and the line break are there to be
        // escaped.
        answers.mainlandOther = QStringLiteral("Emu \"smoked\"\nand goanna");
        answers.bushMedOther = QStringLiteral("Gumby gumby");

        // The label opens with a quotation mark that it does not close. Each %1 in the golden text
        // adds the product's name and the closing mark, and arg() fills all of them with this one
        // text.
        const QString label = "\"EdibleProductIntake-HealthDiaryEntry-Patient-localhost:3000-"
                              "2024-03-05T09:07:02-";
        // Round brackets cannot stand bare in the local part of a prefixed name, so the wild honey
        // product is written as a full IRI while the others keep their short form. Green ants
        // alone gets a medicalPurpose line, as the yams purpose has no intake to go on.
        const QString expected =
            QStringLiteral(
                "@prefix sh-data: <https://plovar.example.org/data/solid-health#> .\n"
                "@prefix sh-onto: <https://ontology.plovar.example.org/onto/solid-health#> .\n"
                "@prefix sh-onto1: <https://ontologi.plovar.example.org/onto/solid-health#> .\n"
                "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
                "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
                "@prefix xsd: <http://www.w3.org/2001/XMLSchema#> .\n"
                "@prefix owl: <http://www.w3.org/2002/07/owl#> .\n"
                "\n"
                "sh-data:HealthDiaryEntry-12345\n"
                "    sh-onto1:hasEdibleProductIntake sh-data:e362b91eae, sh-data:fb382367ed, "
                "sh-data:89ca8394a4 ;\n"
                "    a sh-onto1:HealthDiaryEntry ;\n"
                "    rdfs:label "
                "\"HealthDiaryEntry-localhost:3000-2024-03-05T09:07:02\"^^xsd:string ;\n"
                "    sh-onto1:lastUpdatedTime \"2024-03-05T09:07:02\"^^xsd:dateTimeStamp ;\n"
                "    sh-onto1:recordTime \"2024-03-05T09:07:02\"^^xsd:dateTimeStamp .\n"
                "sh-data:Patient-12a30e3632\n"
                "    a sh-onto1:Patient ;\n"
                "    sh-onto1:hasHealthDiary sh-data:HealthDiaryEntry-12345 .\n"
                "sh-data:e362b91eae\n"
                "    a owl:NamedIndividual, sh-onto1:EdibleProductIntake ;\n"
                "    rdfs:label %1Turtle_Eggs\"^^xsd:string ;\n"
                "    sh-onto1:edibleProduct sh-onto1:Turtle_Eggs ;\n"
                "    sh-onto1:timesPerWeek \"2-3 times per week\"^^xsd:string .\n"
                "sh-data:fb382367ed\n"
                "    a owl:NamedIndividual, sh-onto1:EdibleProductIntake ;\n"
                "    rdfs:label %1Green_Ants_Abdomen\"^^xsd:string ;\n"
                "    sh-onto1:edibleProduct sh-onto1:Green_Ants_Abdomen ;\n"
                "    sh-onto1:timesPerWeek \"1 time per week\"^^xsd:string ;\n"
                "    sh-onto1:medicalPurpose \"Treatment\"^^xsd:string .\n"
                "sh-data:89ca8394a4\n"
                "    a owl:NamedIndividual, sh-onto1:EdibleProductIntake ;\n"
                "    rdfs:label %1Wild_Honey_(sugar_Bag)_Honey-comb\"^^xsd:string ;\n"
                "    sh-onto1:edibleProduct "
                "<https://ontologi.plovar.example.org/onto/solid-health#Wild_Honey_(sugar_Bag)_"
                "Honey-comb> ;\n"
                "    sh-onto1:timesPerWeek \"4 times per week\"^^xsd:string .\n"
                "sh-data:43167cc167\n"
                "    a sh-onto1:EdibleProductIntake ;\n"
                "    rdfs:label %1MainLand-Other\"^^xsd:string ;\n"
                "    sh-onto1:edibleProduct sh-onto1:MainLand-Other ;\n"
                "    sh-onto1:otherType \"Emu \\\"smoked\\\"\\nand goanna\"^^xsd:string .\n"
                "sh-data:1db6d8ce0a\n"
                "    a sh-onto1:EdibleProductIntake ;\n"
                "    rdfs:label %1BushMed-Other\"^^xsd:string ;\n"
                "    sh-onto1:edibleProduct sh-onto1:BushMed-Other ;\n"
                "    sh-onto1:otherType \"Gumby gumby\"^^xsd:string .\n")
                .arg(label);
        const QString record = models::buildDiaryRecord(answers, recordTime);
        // Changed blanks, order or punctuation fail here too, even where the graph would mean the
        // same.
        QCOMPARE(record, expected);
    }

    // With no frequency there is nothing to link, so a single free text leaves the diary entry
    // without intakes while the record is still worth saving.
    void onlyAnOtherTextGivesNoNamedIndividual() {
        DiaryAnswers answers;
        answers.fruitVegOther = QStringLiteral("Bush tomato");
        QVERIFY(!answers.isEmpty());
        const QString record = models::buildDiaryRecord(answers, recordTime);
        // The owl prefix is needed for NamedIndividual alone, and a prefix that no statement uses
        // is left out.
        QVERIFY(!record.contains(QLatin1String("@prefix owl:")));
        QVERIFY(!record.contains(QLatin1String("NamedIndividual")));
        QVERIFY(!record.contains(QLatin1String("hasEdibleProductIntake")));
        // The patient opens the record when the entry links no intake.
        const qsizetype body = record.indexOf(QLatin1String("\n\n")) + 2;
        // The prefixes end with a blank line, so the body starts two characters after the first of
        // the two line breaks.
        QVERIFY(record.mid(body).startsWith(QLatin1String("sh-data:Patient-")));
        QCOMPARE(linesWith(record, "FruitVeg-Other").size(), 2); // label and product
    }

    void keysThatConvertAlikeShareOneIntake() {
        DiaryAnswers answers;
        // The mainland Flying fox and the bush-medicine Flying Fox: two keys, one product.
        answers.frequencies = {{"Flying fox_juice", "1 time per week"},
                               {"Flying Fox_juice", "4 times per week"},
                               {"Dugong_juice", "2-3 times per week"}};
        // Three keys go in but two products come out, because both flying fox keys convert to
        // Flying_Fox_Juice.
        const QString record = models::buildDiaryRecord(answers, recordTime);
        QCOMPARE(linesWith(record, "sh-onto1:edibleProduct sh-onto1:Flying_Fox_Juice").size(), 1);
        QCOMPARE(linesWith(record, "a owl:NamedIndividual").size(), 2);
        // The two answers stay as two values of one predicate, in the order given. Neither
        // replaces the other, which is what lets a later reading tick both items.
        QCOMPARE(linesWith(record, "sh-onto1:timesPerWeek \"1 time per week\"^^xsd:string, "
                                   "\"4 times per week\"^^xsd:string")
                     .size(),
                 1);
        // The entry links the shared intake once.
        const QStringList links = linesWith(record, "hasEdibleProductIntake");
        QCOMPARE(links.size(), 1);
        // The predicate itself has the prefix sh-onto1, so counting "sh-data:" on this line counts
        // just the linked intakes: one for the flying foxes and one for Dugong.
        QCOMPARE(links.first().count(QLatin1String("sh-data:")), 2);
    }

    // A product name that no Turtle IRI can hold fails the save here, with the
    // character named, instead of writing a record that cannot be read back.
    void aProductNameNoIriCanHoldFailsTheSave() {
        DiaryAnswers answers;
        // The "<" passes through the word conversion unchanged and reaches the product's IRI,
        // where Turtle does not allow it.
        answers.frequencies = {{"a<b_meat", "1 time per week"}};
        try {
            (void)models::buildDiaryRecord(answers, recordTime);
            // Reached if the save went through, so a missing error fails the test instead of
            // passing unnoticed.
            QFAIL("no error");
        } catch (const rdf::Error &error) {
            QCOMPARE(QByteArray(error.what()),
                     QByteArray("an IRI holds \"<\" (U+003C), which no Turtle IRI can hold"));
        }
        // Brackets are the contrast: they are allowed in a full IRI, so this name is written in
        // that form and the result parses again.
        answers.frequencies = {{"a(b)_meat", "1 time per week"}};
        rdf::Graph reread;
        reread.parseTurtle(models::buildDiaryRecord(answers, recordTime).toStdString());
        QVERIFY(!reread.triples().empty());
    }

    void savesAtTwoTimesKeepTheEntryAndRenameTheIntakes() {
        DiaryAnswers answers;
        answers.frequencies = {{"Yams_meat", "1 time per week"}};
        const QString first = models::buildDiaryRecord(answers, recordTime);
        // One second later is enough to give new intake identifiers, because the time is part of
        // what they are made from.
        const QString second = models::buildDiaryRecord(answers, "2024-03-05T09:07:03");
        // value(0) gives an empty string when no line is found. The check that the first is not
        // empty keeps the comparison after it from passing on a missing link.
        const auto intakeOf = [](const QString &record) {
            return linesWith(record, "hasEdibleProductIntake").value(0);
        };
        QVERIFY(!intakeOf(first).isEmpty());
        QVERIFY(intakeOf(first) != intakeOf(second));
        // The entry keeps its identifier at both times, so a later save speaks of the same diary
        // entry. Only the number of lines is compared here.
        QCOMPARE(linesWith(first, "sh-data:HealthDiaryEntry-12345").size(),
                 linesWith(second, "sh-data:HealthDiaryEntry-12345").size());
        // The patient's lines hold no time, so they must match in full.
        QCOMPARE(linesWith(first, "sh-data:Patient-"), linesWith(second, "sh-data:Patient-"));
    }

    void emptinessCountsEveryAnswer_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("empty");
        // Answer 0 sets nothing and is the one empty case; 1 to 6 set one field each, so a field
        // that isEmpty() overlooks fails under its own number.
        for (int answer = 0; answer <= 6; ++answer)
            QTest::addRow("answer %d", answer) << answer << (answer == 0);
    }
    void emptinessCountsEveryAnswer() {
        QFETCH(int, answer);
        QFETCH(bool, empty);
        DiaryAnswers answers;
        switch (answer) {
        case 1:
            answers.frequencies.insert("Taro_meat", "1 time per week");
            break;
        case 2:
            // A purpose without a frequency makes the answers count as not empty, although, as the
            // golden record shows, no intake is written for it.
            answers.purposes.insert("yams", {{"yams", "Treatment"}});
            break;
        case 3:
            answers.mainlandOther = "x";
            break;
        case 4:
            answers.seaFoodOther = "x";
            break;
        case 5:
            answers.fruitVegOther = "x";
            break;
        case 6:
            answers.bushMedOther = "x";
            break;
        // Answer 0 ends here and leaves the answers as they were made.
        default:
            break;
        }
        QCOMPARE(answers.isEmpty(), empty);
    }
};

// Building records needs no window system, so a core application is enough and the test runs
// without a display.
QTEST_GUILESS_MAIN(TestDiaryRecord)
#include "test_diary_record.moc"
