// The survey file reader and the update planner: texts as a survey tool
// writes them, as written with full IRIs, and exactly as the pod server
// rewrites them after a PATCH; the answers an UPDATE changes and the SPARQL
// text of one file.
#include <models/main/namespaces.h>
#include <models/survey/survey_data.h>
#include <models/survey/survey_update.h>
#include <rdf_graph/graph.h>

#include <QTest>

using namespace models;

namespace {

// The map as "key=value" texts, in its order.
QStringList pairs(const OrderedMap<QString> &map) {
    // The order is kept, so comparing these lists checks the order of the answers as well as their
    // values.
    QStringList result;
    for (const auto &[key, value] : map)
        result.append(key + QLatin1Char('=') + value);
    return result;
}

// The survey namespace written into a fixture in place of "SV#".
QString withNamespaces(QString text) {
    // The placeholder includes the "#", so "<SV#tribe>" becomes the full predicate IRI. A fixture
    // that skips this step holds no survey predicate at all.
    return text.replace(QLatin1String("SV#"), ns::surveyPredicates());
}

// Ends with a line break, so a test appends its statements directly. It still holds the
// placeholder and has to pass through withNamespaces() before it is read.
const char *const prefixes = "@prefix : <#>.\n"
                             "@prefix foaf: <http://xmlns.com/foaf/0.1/>.\n"
                             "@prefix vcard: <http://www.w3.org/2006/vcard/ns#>.\n"
                             "@prefix xsd: <http://www.w3.org/2001/XMLSchema#>.\n"
                             "@prefix survey: <SV#>.\n";

// A private survey file after a PATCH, as the server wrote it back: prefixes
// made absolute, the subject relative and on the line of its first
// predicate, typed numbers and booleans bare, quotes and line breaks escaped.
const char *const rewrittenPrivate =
    "@prefix : <http://localhost:39661/ann/survey/survey-prv.ttl#>.\n"
    "@prefix foaf: <http://xmlns.com/foaf/0.1/>.\n"
    "@prefix vcard: <http://www.w3.org/2006/vcard/ns#>.\n"
    "@prefix xsd: <http://www.w3.org/2001/XMLSchema#>.\n"
    "@prefix survey: <SV#>.\n"
    "\n"
    "<#me> a foaf:PersonalProfileDocument;\n"
    "    foaf:name \"Ann Example\";\n"
    "    vcard:note \"a; b > c \\\"q\\\"\";\n"
    "    survey:postCode \"0870\";\n"
    "    survey:numHealthVisits 2;\n"
    "    survey:tribeIsland \"Arrernte\"@en;\n"
    "    survey:isStolen \"Yes\";\n"
    "    survey:knowTotem \"multi\\nline\".\n";

// A public survey file written without prefixes, after a PATCH.
const char *const rewrittenPublic = "<#me> <SV#knowsSkinName> \"Unsure\";\n"
                                    "    <SV#tribe> \"Arrernte\"@en;\n"
                                    "    <SV#contactFurther> \"true\";\n"
                                    "    <SV#knowsFamilyName> \"No\";\n"
                                    "    <SV#identity> \"Both > one; \\\"two\\\"\"@en.\n";

} // namespace

// Each slot builds its own input and shares nothing with the others, so they can run alone or in
// any order. A slot named with _data supplies the rows for the slot of the same name without it.
class TestSurveyModels : public QObject {
    Q_OBJECT

private slots:
    // Each row pairs a file's text with the answers expected from it as "name=value", in the order
    // of the file. The name is the predicate without its namespace.
    void surveyAnswers_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("answers");
        const QString p = QLatin1String(prefixes);
        QTest::newRow("empty text") << "" << QStringList{};
        QTest::newRow("prefixed, one answer an entry")
            << p + ":me\n    survey:tribe \"Arrernte\";\n    survey:postCode \"0870\"."
            << QStringList{"tribe=Arrernte", "postCode=0870"};
        QTest::newRow("datatype and language tag are not the value")
            << p + ":me survey:postCode \"0870\"^^xsd:string;\n    survey:identity "
                   "\"Aboriginal\"@en."
            << QStringList{"postCode=0870", "identity=Aboriginal"};
        // Bare values are kept as text: 0870 keeps its leading zero, and the dot that ends the
        // statement is not part of it.
        QTest::newRow("typed values that the server writes bare")
            << p + ":me survey:numHealthVisits 2; survey:isStolen false;\n    survey:postCode 0870."
            << QStringList{"numHealthVisits=2", "isStolen=false", "postCode=0870"};
        // The second value ends in four quotes in a row: the first belongs to the text, the other
        // three close the literal, which leaves say "hi".
        QTest::newRow("triple quotes")
            << p + ":me survey:tribe \"\"\"Arrernte\"\"\"@en; survey:knowTotem \"\"\"say "
                   "\"hi\"\"\"\"."
            << QStringList{"tribe=Arrernte", "knowTotem=say \"hi\""};
        // A semicolon separates entries only outside quotes. Splitting at each one would cut this
        // value to "Arrernte".
        QTest::newRow("; inside a value, prefixed")
            << p + ":me survey:tribe \"Arrernte; Luritja\"; survey:postCode \"0870\"."
            << QStringList{"tribe=Arrernte; Luritja", "postCode=0870"};
        // The same for the bracket that closes an IRI: the one inside the quotes is text. Here
        // each statement also repeats its subject.
        QTest::newRow("> inside a value, full IRIs")
            << "<#me> <SV#tribe> \"a > b\".\n<#me> <SV#postCode> \"0870\"."
            << QStringList{"tribe=a > b", "postCode=0870"};
        QTest::newRow("subject on the line, prefixed name or full IRI")
            << p + ":me survey:tribe \"A\".\n<https://pod.example/survey/survey-pub.ttl#me> "
                   "survey:identity \"Aboriginal\"@en."
            << QStringList{"tribe=A", "identity=Aboriginal"};
        QTest::newRow("subject on the line, full IRIs")
            << "<https://pod.example/survey/survey-pub.ttl#me> <SV#tribe> \"A\";\n"
               "    <SV#identity> \"Aboriginal\"@en."
            << QStringList{"tribe=A", "identity=Aboriginal"};
        // A predicate that occurs twice gives one answer, not two.
        QTest::newRow("the later of two entries wins")
            << p + ":me survey:tribe \"A\";\n    survey:tribe \"B\"." << QStringList{"tribe=B"};
        QTest::newRow("escaped quotes and line breaks")
            << p + ":me survey:tribe \"say \\\"hi\\\"\\nthen\"."
            << QStringList{"tribe=say \"hi\"\nthen"};
        // The note's text looks like a survey entry, with a predicate and a quoted value, but it
        // lies inside a literal and must not be taken for one.
        QTest::newRow("other namespaces and the prefix lines are not answers")
            << p + ":me a foaf:Person; foaf:name \"Ann\"; vcard:note \"survey:x \\\"y\\\"\"."
            << QStringList{};
        // None of the damaged pieces gives an answer, and they must not swallow the well-formed
        // statement after them: isStolen is still found.
        QTest::newRow("pieces missing: no closing quote, no predicate, an IRI value")
            << p + ":me survey:tribe \"open;\n\"lonely\".\nsurvey:postCode <#x>.\nsurvey: "
                   "\"none\".\n:me survey:isStolen \"No\"."
            << QStringList{"isStolen=No"};
        // The word inside a value is no declaration; the full IRIs around it must still be read.
        QTest::newRow("@prefix inside an answer, full IRIs")
            << "<#me> <SV#tribe> \"@prefix\".\n<#me> <SV#postCode> \"0870\"."
            << QStringList{"tribe=@prefix", "postCode=0870"};
        // The label declared this way is not recognised, so survey:tribe is passed over while the
        // full IRI in the same statement is read.
        QTest::newRow("declarations without the at sign: full IRIs only")
            << "PREFIX survey: <SV#>\n<#me> survey:tribe \"A\"; <SV#postCode> \"0870\"."
            << QStringList{"postCode=0870"};
        // Full IRIs count in a text with prefixes too, even when no label is declared for the
        // survey namespace.
        QTest::newRow("prefixed text without a survey prefix")
            << "@prefix foaf: <http://xmlns.com/foaf/0.1/>.\n<#me> foaf:name \"Ann\";\n"
               "    <SV#tribe> \"A\"."
            << QStringList{"tribe=A"};
        // Only statements directly about the patient count. Although a later entry wins elsewhere,
        // neither the nested "B" nor the "C" of the other subject replaces "A", and the nested
        // postcode 0000 does not replace or precede 0870.
        QTest::newRow("answers inside blank nodes and collections are not the patient's")
            << p + ":me survey:tribe \"A\";\n    foaf:knows [ survey:tribe \"B\";\n"
                   "        survey:postCode \"0000\" ], ( [ survey:isStolen \"Yes\" ] );\n"
                   "    survey:postCode \"0870\".\n_:x survey:tribe \"C\"."
            << QStringList{"tribe=A", "postCode=0870"};
        // Name and note are absent because they are not survey answers. The language tag is
        // dropped, the bare 2 becomes text and the escaped \n a real line break.
        QTest::newRow("rewritten by the server, prefixed")
            << QString::fromUtf8(rewrittenPrivate)
            << QStringList{"postCode=0870", "numHealthVisits=2", "tribeIsland=Arrernte",
                           "isStolen=Yes", "knowTotem=multi\nline"};
        QTest::newRow("rewritten by the server, full IRIs")
            << QString::fromUtf8(rewrittenPublic)
            << QStringList{"knowsSkinName=Unsure", "tribe=Arrernte", "contactFurther=true",
                           "knowsFamilyName=No", "identity=Both > one; \"two\""};
    }

    void surveyAnswers() {
        QFETCH(QString, text);
        QFETCH(QStringList, answers);
        const SurveyData data(withNamespaces(text));
        QCOMPARE(pairs(data.getSurveyInfo()), answers);
        // Reading changes nothing: a second call answers the same.
        QCOMPARE(pairs(data.getSurveyInfo()), answers);
    }

    // The counterpart for getVcardInfo(): the same kind of text, but the details expected are
    // those from the foaf and vcard namespaces, again named without their namespace.
    void personalDetails_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("details");
        QTest::newRow("empty text") << "" << QStringList{};
        QTest::newRow("rewritten by the server")
            << QString::fromUtf8(rewrittenPrivate)
            << QStringList{"name=Ann Example", "note=a; b > c \"q\""};
        // The nickname is in the foaf namespace and still left out, so the namespace alone does
        // not make an entry a detail.
        QTest::newRow("full IRIs keep the blanks of a value")
            << "<#me> <http://xmlns.com/foaf/0.1/name> \"Ann Example\";\n"
               "    <http://www.w3.org/2006/vcard/ns#fn> \"Ann M Example\";\n"
               "    <http://xmlns.com/foaf/0.1/nick> \"Annie\"."
            << QStringList{"name=Ann Example", "fn=Ann M Example"};
        QTest::newRow("the survey answers are not details")
            << QLatin1String(prefixes) + ":me survey:tribe \"A\"; foaf:name \"Ann\"."
            << QStringList{"name=Ann"};
    }

    void personalDetails() {
        QFETCH(QString, text);
        QFETCH(QStringList, details);
        QCOMPARE(pairs(SurveyData(withNamespaces(text)).getVcardInfo()), details);
    }

    // Three declarations come first, two of them for the survey namespace and the last without a
    // blank before its IRI. The vcard namespace is not declared, so its label stays empty.
    void prefixLabels() {
        const SurveyDivision divided = SurveyData::divideSurveyRdfData(
            withNamespaces(QStringLiteral("@prefix sv: <SV#>.\n@prefix med: <%1>.\n"
                                          "@prefix survey:<SV#>.\n:me sv:a \"x; y\"; sv:b \"z\".")
                               .arg(ns::medicalPredicates())));
        QCOMPARE(divided.surveyLabel, QStringLiteral("survey:")); // the later declaration
        QCOMPARE(divided.medicalLabel, QStringLiteral("med:"));
        QCOMPARE(divided.vcardLabel, QString());
        // The first three entries are the declarations. The others are kept as written, with the
        // blank before sv:b and the closing dot; the separating semicolon is gone and the quoted
        // one stays.
        QCOMPARE(divided.entries.mid(3), (QStringList{":me sv:a \"x; y\"", " sv:b \"z\"."}));
    }

    void publicNames() {
        // Asks isPub() about each attribute of the table by its short name, while the expected
        // list holds the full names. An attribute that becomes public has to be added to the list,
        // or this fails.
        for (const SurveyAttribute &a : surveyAttributes()) {
            const bool expected = QStringList{"tribe",          "contactMethod",
                                              "identity",       "connectHealthRecord",
                                              "contactFurther", "knowsFamilyName",
                                              "knowsSkinName"}
                                      .contains(a.name);
            QVERIFY2(isPub(a.shortName) == expected, qPrintable(a.name));
        }
        QVERIFY(!isPub("connectHealthRecord")); // isPub knows the short name "healthRec"
    }

    // An expected change reads "pub" or "prv" for the file it goes to, then the attribute, the old
    // value and the new one as an RDF term with its quotes and tag.
    void plan_data() {
        QTest::addColumn<QStringList>("edits"); // "attribute=initial|current"
        QTest::addColumn<QStringList>("changes");
        QTest::newRow("nothing changed")
            << QStringList{"postCode=0870|0870", "tribe=A|A"} << QStringList{};
        QTest::newRow("the postcode, a plain literal to the private file")
            << QStringList{"postCode=0870|0871"} << QStringList{"prv postCode: 0870 -> \"0871\""};
        // The edits name identity first, yet the change to tribe comes first: the order is the
        // planner's, not the form's.
        QTest::newRow("identity and tribe tagged en")
            << QStringList{"identity=Aboriginal|Torres Strait Islander", "tribe=A|B"}
            << QStringList{"pub tribe: A -> \"B\"@en",
                           "pub identity: Aboriginal -> \"Torres Strait Islander\"@en"};
        // Only the new value is translated; the old one is still the form's "No" or "Yes".
        QTest::newRow("Yes and No written as true and false")
            << QStringList{"connectHealthRecord=No|Yes", "contactFurther=Yes|No"}
            << QStringList{"pub connectHealthRecord: No -> \"true\"",
                           "pub contactFurther: Yes -> \"false\""};
        QTest::newRow("a trailing blank is a change")
            << QStringList{"tribe=Arrernte|Arrernte "}
            << QStringList{"pub tribe: Arrernte -> \"Arrernte \"@en"};
        // Unlike the two attributes above, this one is stored as "Yes" and not as "true".
        QTest::newRow("case counts") << QStringList{"knowsSkinName=yes|Yes"}
                                     << QStringList{"pub knowsSkinName: yes -> \"Yes\""};
        // An emptied field does not remove the stored answer: the plan holds neither a deletion
        // nor an insertion for it.
        QTest::newRow("a cleared answer sends nothing") << QStringList{"tribe=A|"} << QStringList{};
        // The old value is empty, hence the two blanks before the arrow.
        QTest::newRow("an answer not stored yet is added")
            << QStringList{"postCode=|0870"} << QStringList{"prv postCode:  -> \"0870\""};
        // The edits are given in reverse, and changes for both files come out in one list;
        // isPublic tells them apart.
        QTest::newRow("walk order, private and public interleaved")
            << QStringList{"isStolen=No|Yes", "knowTotem=No|Yes", "contactMethod=Phone|Email",
                           "tribeIsland=X|Y", "postCode=1|2"}
            << QStringList{"prv postCode: 1 -> \"2\"", "prv tribeIsland: X -> \"Y\"",
                           "pub contactMethod: Phone -> \"Email\"", "prv knowTotem: No -> \"Yes\"",
                           "prv isStolen: No -> \"Yes\""};
        // healthRec is a short name. The form is keyed by full names, so it is as unknown here as
        // favourite.
        QTest::newRow("an attribute the table does not know is passed over")
            << QStringList{"favourite=a|b", "healthRec=No|Yes"} << QStringList{};
    }

    void plan() {
        QFETCH(QStringList, edits);
        QFETCH(QStringList, changes);
        OrderedMap<AnswerEdit> form;
        for (const QString &edit : edits) {
            // "postCode=0870|0871" gives the key postCode with 0870 as initial and 0871 as current
            // value. Everything after the first "=" is kept, so a value may contain one;
            // "postCode=|0870" gives an empty initial value.
            const QString values = edit.section(u'=', 1);
            form.insert(edit.section(u'=', 0, 0),
                        {values.section(u'|', 0, 0), values.section(u'|', 1)});
        }
        QStringList planned;
        for (const SurveyChange &c : planSurveyUpdate(form))
            planned.append(QString(c.isPublic ? "pub " : "prv ") + c.attribute + ": " + c.oldValue +
                           " -> " + newAnswerTerm(c).term);
        QCOMPARE(planned, changes);
    }

    void updateQuery() {
        const QString subject = QStringLiteral("https://pod.example/survey/survey-pub.ttl#me");
        // Opens the IRI without closing it; the expected texts below add the name and the ">".
        const QString p = QLatin1Char('<') + ns::surveyPredicates();
        // The triples to remove come first, then those to add. Their terms are finished RDF text
        // and go into the query unchanged, quotes, tags and datatypes included. That matters for
        // the removal: in RDF "A" and "A"@en are different terms, so DELETE DATA with the wrong
        // form would remove nothing.
        const QString query = surveyUpdateQuery(
            subject, {{"tribe", "\"A\"@en"}, {"numHealthVisits", "\"2\"^^<x:integer>"}},
            {{"tribe", "\"B\\\" . <a> <b> \\\"c\"@en"}});
        QCOMPARE(query, "DELETE DATA {\n<" + subject + "> " + p + "tribe> \"A\"@en .\n<" + subject +
                            "> " + p + "numHealthVisits> \"2\"^^<x:integer> .\n};\n" +
                            "INSERT DATA {\n<" + subject + "> " + p +
                            "tribe> \"B\\\" . <a> <b> \\\"c\"@en .\n}");
        // Nothing to remove: the insertion alone.
        QCOMPARE(surveyUpdateQuery(subject, {}, {{"postCode", "\"1\""}}),
                 "INSERT DATA {\n<" + subject + "> " + p + "postCode> \"1\" .\n}");
        // A typed text cannot leave its literal.
        SurveyChange change;
        change.attribute = "tribe";
        change.taggedEn = true;
        // Holds the three characters that need escaping: quotes, a line break and a backslash at
        // the end. A single backslash there would escape the closing quote, so it is doubled.
        change.storedValue = "x\" . <a> <b> \"c\nd\\";
        QCOMPARE(newAnswerTerm(change).term,
                 QStringLiteral("\"x\\\" . <a> <b> \\\"c\\nd\\\\\"@en"));
    }

    // A file that an update makes: the survey page's line reader and a Turtle
    // parser read the same answers from it, in the forms they were written.
    void newFileBodyReadsBack() {
        // Three answers are new and one replaces "No". The last holds quotes and a ">", which have
        // to survive both writing and reading.
        const OrderedMap<AnswerEdit> form{{"postCode", {"", "0871"}},
                                          {"tribe", {"", "Luritja"}},
                                          {"contactFurther", {"No", "Yes"}},
                                          {"tribeIsland", {"", "Badu \"Mulgrave\" > Island"}}};
        const QList<SurveyChange> changes = planSurveyUpdate(form);
        QCOMPARE(changes.size(), 4);
        const QString body = newSurveyFileBody(changes);
        // The body already holds the real namespace, so withNamespaces() is not needed. The
        // answers follow the planned order, which puts contactFurther last although the form has
        // it third.
        QCOMPARE(pairs(SurveyData(body).getSurveyInfo()),
                 (QStringList{"postCode=0871", "tribe=Luritja",
                              "tribeIsland=Badu \"Mulgrave\" > Island", "contactFurther=true"}));
        QVERIFY(SurveyData(body).getVcardInfo().isEmpty());

        const QString url = QStringLiteral("https://pod.example/ann/survey/survey-prv.ttl");
        rdf::Graph graph;
        // The file's address is the base for relative IRIs, so the subject is looked up below as
        // that address followed by "#me".
        graph.parseTurtle(body.toStdString(), url.toStdString());
        QStringList terms;
        // Going through the changes fixes the order of the terms, whatever order the graph keeps.
        // A missing answer would shorten the list and a duplicate would lengthen it.
        for (const SurveyChange &change : changes) {
            for (const rdf::Term &object : graph.resolvedObjects(
                     rdf::URIRef((url + "#me").toStdString()),
                     rdf::URIRef((ns::surveyPredicates() + change.attribute).toStdString()))) {
                const rdf::Literal literal = object.toLiteral();
                terms.append(
                    change.attribute + '=' + QString::fromStdString(std::string(literal.value())) +
                    (literal.lang() ? "@" + QString::fromStdString(std::string(*literal.lang()))
                                    : QString()));
            }
        }
        // The parser shows what the line reader drops: only tribe carries the language tag, while
        // tribeIsland and the others are plain literals.
        QCOMPARE(terms,
                 (QStringList{"postCode=0871", "tribe=Luritja@en",
                              "tribeIsland=Badu \"Mulgrave\" > Island", "contactFurther=true"}));
    }
};

// Runs with a QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(TestSurveyModels)
#include "test_survey_models.moc"
