// The line readers and text helpers, on texts as the app writes them, as
// written with full IRIs, and as the pod server rewrites them after a PATCH.
#include <models/common/pod_error.h>
#include <models/main/namespaces.h>
#include <models/rdf/readers.h>

#include <QTest>

using namespace models;

using StringMap = OrderedMap<QString>;
// Lets the map travel as a test column: addColumn and QFETCH look types up in Qt's metatype
// system. The macro specialises a Qt template and has to stand outside any namespace, hence its
// place above the unnamed one.
Q_DECLARE_METATYPE(StringMap)

namespace {

// The tests take the namespace from the code they exercise, so a changed IRI needs no edit here.
QString medicalNs() {
    return ns::medicalPredicates();
}

// A private profile body in the app's own prefixed form.
const char *const prefixedProfile = R"(@prefix : <#>.
@prefix foaf: <http://xmlns.com/foaf/0.1/>.
@prefix vcard: <http://www.w3.org/2006/vcard/ns#>.
@prefix pro: <./>.

pro:card a foaf:PersonalProfileDocument; foaf:maker :me; foaf:primaryTopic :me.
:me
    a foaf:Person;
    vcard:fn "Jane Citizen";
    vcard:bday "1990-01-01";
    vcard:role "Teacher";
    foaf:name "Jane Citizen".)";

// The same after the server rewrote it: prefixes made absolute, IRIs in the
// pod relative, the subject on the line of its first predicate, strings escaped.
const char *const rewrittenProfile =
    R"(@prefix : <http://localhost:3914/jane/solid-health/personal/profile.ttl#>.
@prefix foaf: <http://xmlns.com/foaf/0.1/>.
@prefix vcard: <http://www.w3.org/2006/vcard/ns#>.
@prefix pro: <http://localhost:3914/jane/solid-health/personal/>.

<card> a foaf:PersonalProfileDocument;
    foaf:maker <#me>;
    foaf:primaryTopic <#me>.
<#me> a foaf:Person;
    vcard:fn "Jane Citizen";
    vcard:bday "1990-01-01";
    vcard:role "Teacher";
    vcard:note "say \"hi\"; then\nleave \U0001f48a";
    foaf:name "Jane Citizen".
)";

// Full IRIs, one predicate per line under the subject.
const char *const fullIriProfile = R"(<#me>
    <http://www.w3.org/2006/vcard/ns#fn> "Jane Citizen";
    <http://www.w3.org/2006/vcard/ns#bday> "1990-01-01";
    <http://www.w3.org/2006/vcard/ns#role> "Teacher";
    <http://xmlns.com/foaf/0.1/name> "Jane Citizen".)";

// Full IRIs as the server writes them: the subject on the first line.
const char *const rewrittenFullIriProfile =
    R"(<#me> <http://www.w3.org/2006/vcard/ns#fn> "Jane Citizen";
    <http://www.w3.org/2006/vcard/ns#bday> "1990-01-01";
    <http://www.w3.org/2006/vcard/ns#role> "Teacher";
    <http://xmlns.com/foaf/0.1/name> "Jane Citizen".
)";

// The profile with a picture line before its FOAF name.
QString withPhoto(const char *text, const QString &photo) {
    // Works only on texts with a foaf:name line indented by four spaces; in others nothing matches
    // and the text comes back without a picture.
    return QString::fromUtf8(text).replace(
        QStringLiteral("    foaf:name"),
        QStringLiteral("    vcard:hasPhoto <%1>;\n    foaf:name").arg(photo));
}

} // namespace

// Runs the line readers over one profile in four spellings, then over small texts that each
// isolate one rule. Missing values are expected as empty texts or maps, while a line that is
// present but malformed must raise ReaderError.
class TestLineReaders : public QObject {
    Q_OBJECT

private slots:
    void lineListSplitsAtSemicolonsOutsideStrings() {
        // Semicolon and line break both divide and are both dropped. The semicolon in "x;y" stays
        // because it is inside quotes, and the final line break leaves an empty last item.
        QCOMPARE(splitRdfLines(QStringLiteral("a;b\nc \"x;y\";d\n")),
                 (QStringList{"a", "b", "c \"x;y\"", "d", ""}));
        // A quote after a backslash does not close the string, so the semicolon behind it is still
        // content. Blanks are not trimmed: the second item keeps its leading one.
        QCOMPARE(splitRdfLines(QStringLiteral("p \"a\\\";b\"; q")),
                 (QStringList{"p \"a\\\";b\"", " q"}));
        QCOMPARE(splitRdfLines(QStringLiteral(";")), (QStringList{"", ""}));
    }

    void vcardInfoInEveryForm_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<StringMap>("expected");
        // The keys are the local names of the predicates in the order of the text, so foaf:name
        // appears as name beside the vCard entries.
        const StringMap jane{{"fn", "Jane Citizen"},
                             {"bday", "1990-01-01"},
                             {"role", "Teacher"},
                             {"name", "Jane Citizen"}};
        QTest::newRow("prefixed") << QString::fromUtf8(prefixedProfile) << jane;
        QTest::newRow("full IRIs") << QString::fromUtf8(fullIriProfile) << jane;
        QTest::newRow("full IRIs, rewritten") << QString::fromUtf8(rewrittenFullIriProfile) << jane;
        // The note holds an escaped quote, a semicolon, an escaped line break and an eight-digit
        // Unicode escape. The semicolon must not divide the line, and the escapes must come back
        // as the characters they stand for.
        const StringMap rewritten{{"fn", "Jane Citizen"},
                                  {"bday", "1990-01-01"},
                                  {"role", "Teacher"},
                                  {"note", QStringLiteral("say \"hi\"; then\nleave 💊")},
                                  {"name", "Jane Citizen"}};
        QTest::newRow("prefixed, rewritten") << QString::fromUtf8(rewrittenProfile) << rewritten;
        // An empty text gives an empty map here, where getFileContent raises an error.
        QTest::newRow("empty") << QString() << StringMap();
    }

    void vcardInfoInEveryForm() {
        QFETCH(QString, text);
        QFETCH(StringMap, expected);
        const StringMap info = HealthData(text).getVcardInfo();
        // Comparing the keys first checks their order and names the difference when it fails;
        // QVERIFY on the maps can report only that they are unequal.
        QCOMPARE(info.keys(), expected.keys());
        QVERIFY(info == expected);
    }

    void profileValues_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("picture");
        const QString avatar =
            QStringLiteral("https://pod.example/jane/profile/patient-avatar.png");
        QTest::newRow("prefixed") << withPhoto(prefixedProfile, avatar) << QString()
                                  << "Jane Citizen"
                                  << "Teacher" << avatar;
        // Resolved against the document, the two steps up lead from personal/ to solid-health/ and
        // on to jane/, so the picture is found under jane/profile/.
        const QString relative = QStringLiteral("../../profile/patient-avatar.png");
        QTest::newRow("rewritten, resolved against the document")
            << withPhoto(rewrittenProfile, relative)
            << "http://localhost:3914/jane/solid-health/personal/profile.ttl"
            << "Jane Citizen"
            << "Teacher"
            << "http://localhost:3914/jane/profile/patient-avatar.png";
        // Without a base there is nothing to resolve against, and the reference comes back as it
        // is written.
        QTest::newRow("rewritten, no base")
            << withPhoto(rewrittenProfile, relative) << QString() << "Jane Citizen"
            << "Teacher" << relative;
        // Without a vCard prefix any line with "fn" or "role " counts.
        QTest::newRow("no vcard prefix")
            << QStringLiteral("<#me> x:fn \"A\";\n x:role \"B\";\n x:fnord \"C\".") << QString()
            << "C"
            << "B" << QString();
        // The dot that ends the statement follows the closing bracket and must not become part of
        // the address. Name and role are not in this text and are expected empty, not as errors.
        QTest::newRow("last statement ends the line")
            << QStringLiteral("@prefix vcard: <http://www.w3.org/2006/vcard/ns#>.\n"
                              "<#me> vcard:hasPhoto <https://a.example/p.png>.")
            << QString() << QString() << QString() << "https://a.example/p.png";
    }

    void profileValues() {
        QFETCH(QString, text);
        QFETCH(QString, base);
        const PodProfile profile(text, base);
        // When several lines match, the last one decides: in the row without a vCard prefix,
        // x:fnord also contains fn and follows x:fn, so the name is C and not A.
        QTEST(profile.getProfName(), "name");
        QTEST(profile.getPersonalInfo("role"), "role");
        QTEST(profile.getProfPicture(), "picture");
    }

    void pictureRules_data() {
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QString>("picture");
        const QString prefixes =
            QStringLiteral("@prefix vcard: <http://www.w3.org/2006/vcard/ns#>.\n"
                           "@prefix foaf: <http://xmlns.com/foaf/0.1/>.\n");
        // hasPhoto is preferred to img. The two statements share one line of text, so they have to
        // be told apart at the semicolon.
        QTest::newRow("both")
            << prefixes + "<#me> vcard:hasPhoto <https://a/p.png>; foaf:img <https://a/i.png>."
            << "https://a/p.png";
        // img serves as the fallback when there is no hasPhoto line.
        QTest::newRow("img only") << prefixes + "<#me> foaf:img <https://a/i.png>."
                                  << "https://a/i.png";
        QTest::newRow("neither") << prefixes + "<#me> foaf:name \"x\"." << QString();
    }

    void pictureRules() {
        QFETCH(QString, lines);
        QTEST(PodProfile(lines).getProfPicture(), "picture");
    }

    void prefixMapOfTheLines() {
        const PrefixedLines divided =
            PodProfile(QString::fromUtf8(prefixedProfile)).dividePrvRdfData();
        // Names keep their colon, which makes the empty prefix a lone colon. Values are kept as
        // raw text, with the angle brackets and the final dot of the declaration.
        QCOMPARE(divided.prefixes.keys(), (QStringList{":", "foaf:", "vcard:", "pro:"}));
        QCOMPARE(divided.prefixes.value("vcard:"),
                 QStringLiteral("<http://www.w3.org/2006/vcard/ns#>."));
        const LabelledLines labelled =
            PodProfile::divideRdfData(QString::fromUtf8(rewrittenProfile));
        QCOMPARE(labelled.vcardLabel, QStringLiteral("vcard:"));
        QCOMPARE(labelled.foafLabel, QStringLiteral("foaf:"));
        // Labels are found through the namespace IRI and not through a customary name, so med: and
        // t: are recognised although the text chose them freely.
        const SurveyLines survey =
            HealthData::divideSurveyRdfData(QStringLiteral("@prefix med: <%1>.\n@prefix t: <%2>.")
                                                .arg(medicalNs(), ns::termsPredicates()));
        QCOMPARE(survey.medicalLabel, QStringLiteral("med:"));
        QCOMPARE(survey.termsLabel, QStringLiteral("t:"));
        // No analytic namespace is declared in this text, so its label stays empty.
        QCOMPARE(survey.analyticLabel, QString());
    }

    void fileInfoOfTheConsentDocument_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<StringMap>("expected");
        const StringMap values{{"encryptVal", "QUJD+/=="}, {"ivz", "00ff"}};
        // The blank inside the quoted value has to go: QUJD +/== is expected as QUJD+/==, the same
        // as in the next row.
        QTest::newRow("prefixed") << QStringLiteral("@prefix med: <%1>.\n"
                                                    "<#me> med:encryptVal \"QUJD +/==\";\n"
                                                    "    med:ivz \"00ff\".")
                                         .arg(medicalNs())
                                  << values;
        const QString plain = ns::consentPredicates();
        // Here the predicates are whole IRIs in the consent namespace, not the medical one, and
        // the blanks around 00ff must be removed.
        QTest::newRow("full IRIs")
            << QStringLiteral("<#me> <%1encryptVal> \"QUJD+/==\";\n<%1ivz> \" 00ff \".").arg(plain)
            << values;
        QTest::newRow("empty") << QString() << StringMap();
    }

    void fileInfoOfTheConsentDocument() {
        QFETCH(QString, text);
        QFETCH(StringMap, expected);
        const StringMap info = HealthData(text).getFileInfo();
        QCOMPARE(info.keys(), expected.keys());
        QVERIFY(info == expected);
    }

    // The reader column chooses the call to make: 0 reads the name, 1 the picture and 2 the vCard
    // map.
    void malformedLinesRaise_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("reader");
        const QString vcard =
            QStringLiteral("@prefix vcard: <http://www.w3.org/2006/vcard/ns#>.\n");
        QTest::newRow("name without quotes") << vcard + "<#me> vcard:fn Jane." << 0;
        // The opening quote is there but the closing one is not, so taking the rest of the line as
        // the name would be wrong.
        QTest::newRow("unclosed string") << vcard + "<#me> vcard:fn \"Jane." << 0;
        // A picture has to be an IRI in angle brackets; a quoted text is refused even though it is
        // a value.
        QTest::newRow("picture without <") << vcard + "<#me> vcard:hasPhoto \"x\"." << 1;
        QTest::newRow("vcard line without quotes") << vcard + "<#me> vcard:fn <x>." << 2;
        // The IRI of the predicate is itself in brackets, so finding brackets on the line is not
        // enough: a quoted value is needed.
        QTest::newRow("full IRI without value")
            << "<#me> <http://www.w3.org/2006/vcard/ns#fn> <x>." << 2;
    }

    void malformedLinesRaise() {
        QFETCH(QString, text);
        QFETCH(int, reader);
        // The return type is deduced from the branches, so all three have to return the same type.
        // The call is wrapped so that it runs inside the macro that expects the exception.
        auto read = [&] {
            if (reader == 0)
                return PodProfile(text).getProfName();
            if (reader == 1)
                return PodProfile(text).getProfPicture();
            return HealthData(text).getVcardInfo().value("fn");
        };
        QVERIFY_THROWS_EXCEPTION(ReaderError, read());
    }

    void dateTimeTexts_data() {
        QTest::addColumn<QString>("stamp");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expected");
        // The digits before the T are year, month and day, those after it hours, minutes and
        // seconds: 20230305T141502 reads as 05 March 2023 at 14:15:02, with the leading zero of
        // the day kept.
        QTest::newRow("datetime") << "20230305T141502"
                                  << "datetime"
                                  << "05 March 2023 at 14:15:02";
        // The kind selects which half is shown: date leaves out the time and time leaves out the
        // date, though the stamp has both.
        QTest::newRow("date") << "20231231T000000"
                              << "date"
                              << "31 December 2023";
        QTest::newRow("time") << "20230101T235959"
                              << "time"
                              << "23:59:59";
    }

    void dateTimeTexts() {
        QFETCH(QString, stamp);
        QFETCH(QString, kind);
        QTEST(divideDateTime(stamp, kind), "expected");
    }

    void badDateTimesRaise_data() {
        QTest::addColumn<QString>("stamp");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        // The stamp is valid, so the unknown kind alone causes the error. This row also fixes the
        // message; the others leave it empty and ask only for the exception type.
        QTest::newRow("kind") << "20230305T141502"
                              << "week"
                              << "wrong type given.";
        // Seven digits before the T and four after it, one and two short of a full stamp.
        QTest::newRow("short") << "2023035T1415"
                               << "date" << QString();
        QTest::newRow("no T") << "20230305141502"
                              << "date" << QString();
        QTest::newRow("month 13") << "20231305T141502"
                                  << "date" << QString();
        // Together with month 13 this covers both ends of the range: a month below 1 must raise an
        // error and not pick a wrong name.
        QTest::newRow("month 00") << "20230005T141502"
                                  << "date" << QString();
    }

    void badDateTimesRaise() {
        QFETCH(QString, stamp);
        QFETCH(QString, kind);
        QFETCH(QString, message);
        // The exception is caught by hand because its message is compared too. QFAIL marks the
        // case where nothing was thrown.
        try {
            divideDateTime(stamp, kind);
            QFAIL("no error");
        } catch (const ReaderError &error) {
            if (!message.isEmpty())
                QCOMPARE(error.message(), message);
        }
    }

    void nameHelpers() {
        // With the pod in the path, the name is the segment before profile/card#me. In the next
        // check the host is followed directly by profile, so the whole host name is the answer.
        QCOMPARE(getProfileName("https://pod.example/jane/profile/card#me"),
                 QStringLiteral("jane"));
        QCOMPARE(getProfileName("https://jane.pod.example/profile/card#me"),
                 QStringLiteral("jane.pod.example"));
        QCOMPARE(getFileName("solid-health/updates/a_20230101T000000.ttl"),
                 QStringLiteral("a_20230101T000000.ttl"));
        // A path without a slash is its own file name, and one that ends in a slash has an empty
        // file name.
        QCOMPARE(getFileName("plain.ttl"), QStringLiteral("plain.ttl"));
        QCOMPARE(getFileName("solid-health/"), QString());
        QCOMPARE(getBoolVal("true"), QStringLiteral("Yes"));
        // Only the exact text true counts as Yes; another capitalisation or an empty text gives
        // No.
        QCOMPARE(getBoolVal("True"), QStringLiteral("No"));
        QCOMPARE(getBoolVal(""), QStringLiteral("No"));
    }
};

// Starts the tests with a QCoreApplication and no window system. The .moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestLineReaders)
#include "test_line_readers.moc"
