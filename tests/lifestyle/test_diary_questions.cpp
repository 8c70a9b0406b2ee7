// What the diary asks about each item, and the names made from an item.
#include "screens/diary/diary_questions.h"
#include "screens/diary/diary_state.h"

#include <models/main/namespaces.h>
#include <models/rdf/diary_record.h>
#include <rdf_graph/error.h>

#include <models/providers/app_state.h>

#include <QFile>
#include <QSvgRenderer>
#include <QTest>

using namespace plovar;
using namespace plovar::diary;

// QTest::addColumn and QFETCH move values through QVariant, so DiaryAnswers has to be known as a
// metatype before it can be a column of the stored-record rows below.
Q_DECLARE_METATYPE(models::DiaryAnswers)

namespace {

// A question as "text|frequency key|p" where p marks a purpose drop-down.
QStringList asked(const QString &item, SectionKind section) {
    // The question list is looked up by the lower-case name, while the frequency key is built from
    // the name as listed. So "Flying Fox" among the bush medicines gives "How often do you have
    // the juice of flying fox?|Flying Fox_juice|p": lower case in the text, the listed case in the
    // key.
    QStringList lines;
    for (const FollowUpQuestion &q : followUpQuestions(lowerCaseName(item), section))
        lines.append(q.text + u'|' + frequencyKey(item, q.partWord) +
                     (q.asksPurpose ? QStringLiteral("|p") : QString()));
    return lines;
}

// The line expected for an item with just the ordinary question. "Wallaby" gives "How often do you
// have the wallaby?|Wallaby_meat". It ends without "|p", so it fits sections that ask no purpose.
QString meat(const QString &item) {
    return QStringLiteral("How often do you have the ") + lowerCaseName(item) +
           QStringLiteral("?|") + item + QStringLiteral("_meat");
}

// Gives the lists as a fresh app state has them, so the rows do not depend on ticks that other
// tests leave behind.
const models::OrderedMap<bool> &initialItems(SectionKind section) {
    // The array is indexed by the number of the SectionKind, so its order must be that of the
    // enum, and a new kind needs its list at the matching place. Being static, it is filled once
    // and the returned reference stays good.
    static const models::OrderedMap<bool> lists[] = {
        models::AppState::initialMainlandMeats(), models::AppState::initialSeafoodTypes(),
        models::AppState::initialFruitVegTypes(), models::AppState::initialBushMedTypes()};
    // The index is not checked here; callers pass the kinds that sections() gives.
    return lists[int(section)];
}

} // namespace

// Slots ending in _data fill the table for the slot of the same name, which then runs once per
// row. The question tests compare plain functions with fixed texts, while the stored-record test
// also writes to the AppState singleton, whose contents carry over from row to row.
class TestDiaryQuestions : public QObject {
    Q_OBJECT
private slots:
    void everyItemAsksItsQuestions_data() {
        // The section travels as an int and is cast back in the test, which spares SectionKind a
        // metatype declaration.
        QTest::addColumn<int>("section");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QStringList>("questions");
        // The items that ask more than the one question of their section's rule.
        const QHash<QString, QStringList> special{
            {"MainLand/Flying fox",
             {meat("Flying fox"),
              "How often do you have the juice of flying fox?|Flying fox_juice"}},
            {"MainLand/Large bird",
             {meat("Large bird"), "How often do you have the large bird eggs?|Large bird_eggs"}},
            {"MainLand/Small bird",
             {meat("Small bird"), "How often do you have the small bird eggs?|Small bird_eggs"}},
            {"SeaFood/Turtle",
             {meat("Turtle"), "How often do you have the turtle eggs?|Turtle_eggs",
              "How often do you have the other part of turtle?|Turtle_other"}},
            {"SeaFood/Dugong",
             {meat("Dugong"), "How often do you have the juice of dugong?|Dugong_juice"}},
            {"BushMed/Flying Fox",
             {"How often do you have the juice of flying fox?|Flying Fox_juice|p"}},
            {"BushMed/Dugong",
             {"How often do you have the juice of dugong?|Dugong_juice|p",
              "How often do you have the oil of dugong?|Dugong_oil|p"}},
            {"BushMed/Green Ants",
             {"How often do you have the abdomen of green ants?|Green Ants_abdomen|p",
              "How often do you have green ants tea?|Green Ants_tea|p"}},
            {"BushMed/Yams", {"How often do you have the yams?|Yams_yams|p"}},
            {"BushMed/Wild Honey (sugar bag)",
             {"How often do you have the honey of sugar bag?|Wild Honey (sugar bag)_honey|p",
              "How often do you have the the honey comb of sugar bag?|Wild Honey (sugar "
              "bag)_honey-comb|p"}},
            {"BushMed/Noni fruit (burn mayee)",
             {"How often do you have the juice of noni fruit (burn mayee)?|Noni fruit (burn "
              "mayee)_juice|p"}},
        };
        // The table is built from the real item lists rather than from the special cases, so an
        // item added to a section gets a row without anyone naming it here.
        int rows = 0;
        for (const Section &section : sections()) {
            for (const auto &[item, ticked] : initialItems(section.kind)) {
                // This entry takes a free text instead of a frequency, so it has no questions to
                // compare.
                if (item == QLatin1String(otherItem))
                    continue;
                const QString row = section.category + u'/' + item;
                // value() gives an empty list for a row that is not in the table, and that is the
                // sign to fall back on the ordinary question.
                QStringList expected = special.value(row);
                if (expected.isEmpty()) {
                    // The fallback line carries no "|p", and the bush medicines listed above all
                    // ask for a purpose. A bush medicine missing from the table therefore stops
                    // here with its name, instead of failing later on a confusing text.
                    QVERIFY2(section.kind != SectionKind::BushMedicines, qPrintable(row));
                    expected = {meat(item)};
                }
                QTest::newRow(qPrintable(row)) << int(section.kind) << item << expected;
                ++rows;
            }
        }
        // An item counts once per section, so Dugong adds two. The fixed number catches a list
        // that comes back short or empty, which would otherwise just make fewer rows. Adding an
        // item means raising it.
        QCOMPARE(rows, 29);
    }
    void everyItemAsksItsQuestions() {
        QFETCH(int, section);
        QFETCH(QString, item);
        QFETCH(QStringList, questions);
        // Comparing the whole list checks the texts, the keys, the purpose marks and the order of
        // the questions at once.
        QCOMPARE(asked(item, SectionKind(section)), questions);
    }

    // In the first comparison section(u'|', 1, 1) cuts the key out of "text|key|p", so the purpose
    // mark of the bush medicine does not count. The seafood Dugong asks for its juice last and the
    // bush-medicine Dugong asks for it first, hence last() against first().
    void sharedAndSeparateAnswers() {
        // Dugong in two sections answers its juice under one key...
        QCOMPARE(asked("Dugong", SectionKind::Seafood).last().section(u'|', 1, 1),
                 asked("Dugong", SectionKind::BushMedicines).first().section(u'|', 1, 1));
        // ...while the two flying foxes, named in different case, keep theirs apart,
        QVERIFY(frequencyKey("Flying fox", "juice") != frequencyKey("Flying Fox", "juice"));
        // and Yams is asked with another part word in each of its sections.
        QCOMPARE(followUpQuestions("yams", SectionKind::FruitVeg).first().partWord,
                 QStringLiteral("meat"));
        // With these part words the keys become Yams_meat and Yams_yams, so an answer in one
        // section does not fill in the other.
        QCOMPARE(followUpQuestions("yams", SectionKind::BushMedicines).first().partWord,
                 QStringLiteral("yams"));
    }

    // The picture name is lower-cased with blanks turned to underscores, and its brackets stay.
    // The lower-case name keeps the blanks, because it goes into the question texts and the
    // purpose keys.
    void namesMadeFromAnItem() {
        QCOMPARE(pictureName("Wild Honey (sugar bag)"), QStringLiteral("wild_honey_(sugar_bag)"));
        QCOMPARE(lowerCaseName("Wild Honey (sugar bag)"), QStringLiteral("wild honey (sugar bag)"));
        QCOMPARE(lowerCaseName("Noni fruit (burn mayee)"),
                 QStringLiteral("noni fruit (burn mayee)"));
        QCOMPARE(exampleSubTitle("Large bird"), QStringLiteral("Eg. cassowary, plains turkey..."));
        // An item without examples gives an empty subtitle.
        QCOMPARE(exampleSubTitle("Wallaby"), QString());
        QVERIFY(hasTraditionalMarker("Turtle") && !hasTraditionalMarker("Dugong"));
    }

    // The entry for other items is not skipped here, so it needs a picture as well.
    void everyItemHasItsPicture() {
        QSet<QString> pictures;
        for (const Section &section : sections()) {
            for (const auto &[item, ticked] : initialItems(section.kind)) {
                // The renderer loads the path at once. A missing file or one that is not SVG
                // leaves it invalid, and the message then names the path.
                QSvgRenderer renderer(picturePath(item));
                QVERIFY2(renderer.isValid(), qPrintable(picturePath(item)));
                QCOMPARE(renderer.defaultSize(), QSize(200, 200));
                pictures.insert(picturePath(item));
            }
        }
        // The set drops repeated paths. The path is made from the item alone, so Dugong brings the
        // same picture from both of its sections, which is one reason why 27 is fewer than the 29
        // rows of questions.
        QCOMPARE(pictures.size(), 27);
    }

    // ---- A stored record shown again --------------------------------------------------------

    // What a save of the answers shown for a record writes: the same intakes,
    // so that saving unchanged changes nothing.
    void aStoredRecordIsShownAsSaved_data() {
        QTest::addColumn<models::DiaryAnswers>("answers");
        QTest::addColumn<QStringList>("ticked");
        // The texts are taken by their place in frequencies(), so rewording a choice does not
        // break these rows.
        const QString weekly = frequencies().at(0);
        const QString often = frequencies().at(2);
        models::DiaryAnswers plain;
        // The eggs are put in before the wallaby, and the expected ticks keep that order with the
        // "Other" entry after them. Ticks follow the stored intakes, not the order of the
        // sections.
        plain.frequencies = {{"Turtle_eggs", weekly}, {"Wallaby_meat", often}};
        // A line break and quotation marks have to be escaped in Turtle, so this text shows that
        // escaping and reading undo each other.
        plain.mainlandOther = QStringLiteral("Kangaroo tail\n\"smoked\"");
        QTest::newRow("items and an other text")
            << plain << QStringList{"SeaFood/Turtle", "MainLand/Wallaby", "MainLand/Other"};
        models::DiaryAnswers purposes;
        purposes.frequencies = {{"Green Ants_abdomen", often}, {"Green Ants_tea", weekly}};
        // Purposes are keyed by the lower-case item and then by the part word, unlike the
        // frequencies. The tea gets none, so one item holds an intake with a purpose and one
        // without.
        purposes.purposes = {{"green ants", {{"abdomen", "Treatment"}}}};
        QTest::newRow("a purpose") << purposes << QStringList{"BushMed/Green Ants"};
        // Keys that convert alike, or one key in two sections.
        models::DiaryAnswers bushJuice;
        // "Flying Fox_juice" and "Flying fox_juice" are both stored as the product
        // Flying_Fox_Juice, so the name cannot tell which item was answered. A purpose can: it is
        // asked of bush medicines, so these two intakes tick the items in that section.
        bushJuice.frequencies = {{"Flying Fox_juice", often}, {"Dugong_juice", weekly}};
        bushJuice.purposes = {{"flying fox", {{"juice", "Prevention of Sickness"}}},
                              {"dugong", {{"juice", "Treatment"}}}};
        QTest::newRow("juices with purposes")
            << bushJuice << QStringList{"BushMed/Flying Fox", "BushMed/Dugong"};
        models::DiaryAnswers mainlandJuice;
        // The same two products without a purpose come back as the mainland Flying fox and the
        // seafood Dugong.
        mainlandJuice.frequencies = {{"Flying fox_juice", weekly}, {"Dugong_juice", often}};
        QTest::newRow("juices without purposes")
            << mainlandJuice << QStringList{"MainLand/Flying fox", "SeaFood/Dugong"};
        models::DiaryAnswers both;
        // Both keys end in one intake with two timesPerWeek values. Ticking both items gives each
        // value a place, so neither is lost when the form is saved again.
        both.frequencies = {{"Flying fox_juice", weekly}, {"Flying Fox_juice", often}};
        QTest::newRow("two values of one intake")
            << both << QStringList{"MainLand/Flying fox", "BushMed/Flying Fox"};
        QTest::newRow("nothing stored") << models::DiaryAnswers{} << QStringList{};
    }
    void aStoredRecordIsShownAsSaved() {
        QFETCH(models::DiaryAnswers, answers);
        QFETCH(QStringList, ticked);
        const QString time = QStringLiteral("2024-03-05T10:00:00");
        // A fixed time is needed because it goes into the labels and the intake identifiers, and
        // two records can be equal only if they share it. The row with nothing stored reads an
        // empty text instead of a built record.
        const QString record = answers.isEmpty() ? QString() : buildDiaryRecord(answers, time);
        const StoredAnswers shown = storedAnswers(models::readDiaryRecord(record));
        QCOMPARE(shown.answers.isEmpty(), answers.isEmpty());
        // The records are compared rather than the answers, since different keys can convert to
        // the same product. What matters is that the second save writes the same text.
        if (!answers.isEmpty())
            QCOMPARE(buildDiaryRecord(shown.answers, time), record);
        QStringList items;
        // The section's number is used as an index into sections(), so that list must stand in the
        // order of the enum.
        for (const auto &[section, item] : shown.ticked)
            items.append(sections().at(int(section)).category + u'/' + item);
        QCOMPARE(items, ticked);

        // Into the app state, in place of what it held.
        models::AppState &state = models::AppState::instance();
        // No row stores a seafood text or a possum answer, so these two values can be seen to go.
        // A merge into the old state, in place of a replacement, would leave them and fail the
        // comparisons below.
        state.setSeaFoodOther(QStringLiteral("left from before"));
        state.setSelectedFrequency({{"Possum_meat", frequencies().at(1)}});
        showStoredAnswers(shown);
        QCOMPARE(state.selectedFrequency(), shown.answers.frequencies);
        QCOMPARE(state.seaFoodOther(), shown.answers.seaFoodOther);
        QCOMPARE(state.mainlandOther(), answers.mainlandOther);
        // Goes over all the items of the sections, so a tick left by an earlier row fails just as
        // a missing one does.
        for (const Section &section : sections()) {
            for (const auto &[item, tick] : itemsOf(section.kind))
                QCOMPARE(tick, ticked.contains(section.category + u'/' + item));
        }
    }

    // The product of an answer no question asks is left out; a record that is
    // not Turtle is told as such.
    void unknownProductsAreLeftOut() {
        // The prefix "o" differs from those a save writes, so the reader has to go by the full
        // IRIs. No diary entry or patient links the two intakes, and they are read all the same.
        const QString record =
            QStringLiteral("@prefix o: <%1>.\n"
                           "<https://x.example/a> o:edibleProduct o:Emu_Meat; o:timesPerWeek \"4 "
                           "times per week\".\n"
                           "<https://x.example/b> o:edibleProduct o:Possum_Meat; o:timesPerWeek "
                           "\"1 time per week\".\n")
                .arg(models::ns::shOnto1());
        const StoredAnswers shown = storedAnswers(models::readDiaryRecord(record));
        // The product Possum_Meat comes back as Possum_meat, the key the form uses. Emu_Meat
        // matches no question and drops out without an error.
        QCOMPARE(shown.answers.frequencies.keys(), QStringList{"Possum_meat"});
        // Text that is not Turtle throws instead of coming back as an empty diary, so a caller can
        // tell a broken record from no answers.
        QVERIFY_THROWS_EXCEPTION(rdf::ParseError, models::readDiaryRecord("not turtle"));
    }
};

// Makes the application object and runs the slots. The moc file is included below because a
// Q_OBJECT class declared in a source file needs its meta-object code in the same unit.
QTEST_MAIN(TestDiaryQuestions)
#include "test_diary_questions.moc"
