/*
 * Feeds Turtle text to rdf::Graph and compares what the graph then holds: its triples, prefix
 * entries and base, or the message and position of a parse error. Each test builds its own graphs,
 * and small helpers flatten terms, prefix entries and triples into string lists, so one comparison
 * covers both content and order. Flattened terms lose their kind and datatype, so tests that
 * depend on these look at the rdf::Term objects as well. The list of recorded warnings is the one
 * piece of mutable state shared outside the tests. Some tests read server documents from fixture
 * files; the last ones check how long terms live and how large a string may be.
 */
#include "rdf_test.h"

#include <QFile>
#include <QStringList>

#include <thread>
#include <vector>

namespace {

// Must name the same IRI as exPrefix below: tests look up ex.withAttr("s") and expect it to equal
// the term read from "ex:s".
const rdf::Namespace ex("http://ex.org/");
const QByteArray exPrefix = "@prefix ex: <http://ex.org/> .\n";

// Outlives a single test, so a test that reads it has to clear it before installing recordWarning.
QStringList warnings;

// Converts the message to a QString at once, so nothing in the list depends on the string_view
// after the call returns. The level is dropped: a message of any level lands in the list.
void recordWarning(rdf::LogLevel, std::string_view, std::string_view message) {
    warnings << QString::fromUtf8(bytes(message));
}

// RDF_TEST_DATA has to be a string literal from the build, because it is joined with "/" at
// compile time. A missing file ends the whole run through qFatal, as an empty text would otherwise
// parse and fail later with a misleading comparison.
QByteArray fixture(const char *name) {
    QFile file(QStringLiteral(RDF_TEST_DATA "/") + QString::fromLatin1(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing test file %s", name);
    return file.readAll();
}

// Gives the bare text of the terms: the IRI <v> and the literal "v" both become "v". Where the
// difference matters, check isUriRef() or compare the terms themselves.
QStringList values(const std::vector<rdf::Term> &terms) {
    QStringList list;
    for (const rdf::Term &term : terms)
        list << QString::fromUtf8(bytes(term.value()));
    return list;
}

QStringList contextKeys(const rdf::Graph &graph) {
    QStringList keys;
    for (const auto &[key, iri] : graph.ctx())
        keys << QString::fromStdString(key) + " " + QString::fromUtf8(bytes(iri.value()));
    return keys;
}

// Shows IRIs as they are stored, without resolving them, and leaves out datatype and language. The
// integer 1 and the string "1" therefore give the same line.
QStringList tripleTexts(const rdf::Graph &graph) {
    QStringList list;
    for (const rdf::Triple &triple : graph.triples())
        list << QString::fromUtf8(bytes(triple.sub.value())) + " " +
                    QString::fromUtf8(bytes(triple.pre.value())) + " " +
                    QString::fromUtf8(bytes(triple.obj.value()));
    return list;
}

} // namespace

class TestGraphParse : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this after each test function, also when a failed QCOMPARE has returned early,
    // so a handler set by one test cannot record the messages of the next.
    void cleanup() { rdf::setLogHandler(nullptr); }

    // The prefix sh-onto is used one line before its declaration, so its name can be completed
    // only after more of the text is read. The triple still keeps its place in text order. No base
    // is given, so <#ivz> stays "#ivz".
    void envelopeWithLateDeclaredPrefixParses() {
        warnings.clear();
        rdf::setLogHandler(recordWarning);
        rdf::Graph graph;
        graph.parseTurtle("@prefix : <https://d.example.org/data#> .\n"
                          "#envelope\n"
                          ":me <#ivz> \"0a1b\" ;   # the IV\n"
                          "    sh-onto:encryptVal \"CIPHERTEXT\" .\n"
                          "@prefix sh-onto: <https://o.example.org/onto#> .\n");
        QCOMPARE(tripleTexts(graph),
                 QStringList({"https://d.example.org/data#me #ivz 0a1b",
                              "https://d.example.org/data#me https://o.example.org/onto#encryptVal "
                              "CIPHERTEXT"}));
        // tripleTexts hides the datatype, so this shows separately that a plain quoted string gets
        // xsd:string.
        QCOMPARE(graph.triples()[0].obj, rdf::Term(rdf::Literal("0a1b", rdf::XSD::string())));
        QCOMPARE(contextKeys(graph), QStringList({": https://d.example.org/data#",
                                                  "sh-onto: https://o.example.org/onto#"}));
        const std::vector<rdf::SubjectGroup> groups = graph.groups();
        QCOMPARE(groups.size(), std::size_t(1));
        QCOMPARE(groups[0].predicates.size(), std::size_t(2));
        QCOMPARE(bytes(groups[0].predicates[0].predicate.value()), QByteArray("#ivz"));
        QVERIFY(warnings.contains("this uri may not be valid, it may break the code later"));
    }

    // A token's kind decides its term: a quoted "10:30" is a string, never a name.
    void tokensBecomeTermsByKind_data() {
        // The last column holds "@" plus a language tag or "xsd:" plus a local name; the test
        // function tells them apart by the first character. For IRI rows it stays empty and is not
        // read.
        QTest::addColumn<QByteArray>("object");
        QTest::addColumn<bool>("isIri");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QByteArray>("typeOrLang");
        const QByteArray string = "xsd:string";
        QTest::newRow("clock time")
            << QByteArray("\"10:30\"") << false << QByteArray("10:30") << string;
        QTest::newRow("at sign") << QByteArray("\"user@host\"") << false << QByteArray("user@host")
                                 << string;
        QTest::newRow("quoted number")
            << QByteArray("\"12\"") << false << QByteArray("12") << string;
        QTest::newRow("angle brackets")
            << QByteArray("\"<x>\"") << false << QByteArray("<x>") << string;
        QTest::newRow("edge blanks")
            << QByteArray("\" edge \"") << false << QByteArray(" edge ") << string;
        QTest::newRow("hash") << QByteArray("\"a # b\"") << false << QByteArray("a # b") << string;
        // Only the tag of this row counts: the test function recognises it and replaces object,
        // value and type before parsing.
        QTest::newRow("single quotes")
            << QByteArray("'it''s'") << false << QByteArray() << QByteArray();
        QTest::newRow("language") << QByteArray("\"ja:ne\"@en-AU") << false << QByteArray("ja:ne")
                                  << QByteArray("@en-AU");
        // This row and the next two use tags of 8, 9 and 20 bytes, so a tag has to come back whole
        // whatever its length. The last of them also pairs a long tag with an empty value.
        QTest::newRow("tag of eight bytes")
            << QByteArray("\"x\"@en-GB-x1") << false << QByteArray("x") << QByteArray("@en-GB-x1");
        QTest::newRow("tag of nine bytes") << QByteArray("\"Straße\"@de-1996-x") << false
                                           << QByteArray("Straße") << QByteArray("@de-1996-x");
        QTest::newRow("long tag, empty value")
            << QByteArray("\"\"@de-CH-1901-x-phonebk") << false << QByteArray()
            << QByteArray("@de-CH-1901-x-phonebk");
        QTest::newRow("typed") << QByteArray("\"5\"^^xsd:int") << false << QByteArray("5")
                               << QByteArray("xsd:int");
        // The datatype written as a full IRI must give the same result as the prefixed form in the
        // row above.
        QTest::newRow("typed with full IRI")
            << QByteArray("\"5\"^^<http://www.w3.org/2001/XMLSchema#float>") << false
            << QByteArray("5") << QByteArray("xsd:float");
        QTest::newRow("escaped and typed")
            << QByteArray("\"a\\\"b\"^^xsd:string") << false << QByteArray("a\"b") << string;
        QTest::newRow("typed clock time")
            << QByteArray("\"10:30\"^^xsd:string") << false << QByteArray("10:30") << string;
        QTest::newRow("integer") << QByteArray("12") << false << QByteArray("12")
                                 << QByteArray("xsd:integer");
        // Numbers keep their written form: -1.50 keeps its trailing zero and the next row its plus
        // sign. Normalising them to a numeric value would break these rows.
        QTest::newRow("decimal") << QByteArray("-1.50") << false << QByteArray("-1.50")
                                 << QByteArray("xsd:decimal");
        QTest::newRow("double") << QByteArray("+1.5e3") << false << QByteArray("+1.5e3")
                                << QByteArray("xsd:double");
        QTest::newRow("boolean") << QByteArray("false") << false << QByteArray("false")
                                 << QByteArray("xsd:boolean");
        QTest::newRow("long string")
            << QByteArray("\"\"\"two\nlines\"\"\"") << false << QByteArray("two\nlines") << string;
        QTest::newRow("escaped line break")
            << QByteArray("\"a\\nb\"") << false << QByteArray("a\nb") << string;
        QTest::newRow("unicode escape")
            << QByteArray("\"caf\\u00E9 \\U0001F375\"") << false << QByteArray("café 🍵") << string;
        QTest::newRow("relative IRI")
            << QByteArray("<#me>") << true << QByteArray("#me") << QByteArray();
        QTest::newRow("empty IRI") << QByteArray("<>") << true << QByteArray("") << QByteArray();
        QTest::newRow("prefixed name")
            << QByteArray("ex:o") << true << QByteArray("http://ex.org/o") << QByteArray();
        // The backslashes only protect the parentheses and are dropped from the IRI. The percent
        // sequence in the next row is part of the IRI itself, so %20 stays as it is and does not
        // become a blank.
        QTest::newRow("escaped local name") << QByteArray("ex:a\\(b\\)") << true
                                            << QByteArray("http://ex.org/a(b)") << QByteArray();
        QTest::newRow("percent in local name")
            << QByteArray("ex:a%20b") << true << QByteArray("http://ex.org/a%20b") << QByteArray();
        QTest::newRow("IRI escape") << QByteArray("<http://ex.org/caf\\u00E9>") << true
                                    << QByteArray("http://ex.org/café") << QByteArray();
    }
    void tokensBecomeTermsByKind() {
        QFETCH(QByteArray, object);
        QFETCH(bool, isIri);
        QFETCH(QByteArray, value);
        QFETCH(QByteArray, typeOrLang);
        // Commas chain the three assignments into the one statement of the if. The object becomes
        // 'it\'s', whose escaped quote must not end the string.
        if (QByteArray(QTest::currentDataTag()) == "single quotes")
            value = "it's", typeOrLang = "xsd:string", object = "'it\\'s'";
        rdf::Graph graph;
        // The joined text is a temporary that lives until the end of this statement, so the view
        // holds during the parse. The terms are read afterwards and must not point into it.
        graph.parseTurtle(view(exPrefix +
                               "@prefix xsd: <http://www.w3.org/2001/XMLSchema#> .\n"
                               "ex:s ex:p " +
                               object + " ."));
        QCOMPARE(graph.triples().size(), std::size_t(1));
        const rdf::Term &term = graph.triples()[0].obj;
        QCOMPARE(term.isUriRef(), isIri);
        QCOMPARE(bytes(term.value()), value);
        // An IRI has neither datatype nor language, so the literal checks below do not apply.
        if (isIri)
            return;
        const rdf::Literal literal = term.toLiteral();
        if (typeOrLang.startsWith('@')) {
            QCOMPARE("@" + bytes(*literal.lang()), typeOrLang);
        } else {
            QCOMPARE("xsd:" + bytes(literal.datatype()->value().substr(rdf::XSD::xsd().size())),
                     typeOrLang);
        }
    }

    void prefixesFollowTheirDeclarations() {
        rdf::Graph graph;
        graph.parseTurtle("ex:early ex:p 0 .\n"
                          "@prefix ex: <http://one/> .\n"
                          "ex:a ex:p 1 .\n"
                          "@prefix other: <http://other/> .\n"
                          "@prefix ex: <http://two/> .\n"
                          "ex:b ex:p 2 .\n");
        QCOMPARE(tripleTexts(graph),
                 QStringList({"http://two/early http://two/p 0", "http://one/a http://one/p 1",
                              "http://two/b http://two/p 2"}));
        // Declaring ex again replaces the IRI of its entry but leaves the entry in place, so ex
        // still precedes other.
        QCOMPARE(contextKeys(graph), QStringList({"ex: http://two/", "other: http://other/"}));
    }

    // Order decides whether a base is listed: once the empty prefix has an entry, a following
    // @base adds none. The other way round, both entries appear.
    void baseEntryDependsOnTheEmptyPrefix() {
        rdf::Graph prefixFirst;
        prefixFirst.parseTurtle("@prefix : <http://y/> .\n@base <http://x/> .");
        QCOMPARE(contextKeys(prefixFirst), QStringList({": http://y/"}));
        rdf::Graph baseFirst;
        baseFirst.parseTurtle("@base <http://x/> .\n@prefix : <http://y/> .");
        QCOMPARE(contextKeys(baseFirst), QStringList({"BASE http://x/", ": http://y/"}));
    }

    void typeKeywordRegistersRdf() {
        rdf::Graph graph;
        graph.parseTurtle("ex:s a ex:T .\n@prefix ex: <http://ex.org/> .\n");
        // The keyword "a" is read before ex is declared, yet the rdf entry it causes comes after
        // the declared prefix.
        QCOMPARE(contextKeys(graph),
                 QStringList(
                     {"ex: http://ex.org/", "rdf: http://www.w3.org/1999/02/22-rdf-syntax-ns#"}));
        QCOMPARE(graph.triples()[0].pre, rdf::RDF::type());

        rdf::Graph declared;
        declared.parseTurtle("@prefix rdf: <http://not-rdf/> .\n@prefix ex: <http://ex.org/> .\n"
                             "ex:s a rdf:T .");
        QCOMPARE(contextKeys(declared),
                 QStringList(
                     {"rdf: http://www.w3.org/1999/02/22-rdf-syntax-ns#", "ex: http://ex.org/"}));
        QCOMPARE(bytes(declared.triples()[0].obj.value()), QByteArray("http://not-rdf/T"));
    }

    void boundPrefixesServeTheText() {
        rdf::Graph graph;
        graph.bind("ex", ex);
        graph.bind("sh", rdf::Namespace("http://sh/"));
        graph.parseTurtle("@prefix sh: <http://sh-stored/> .\nex:s sh:p 1 .");
        QCOMPARE(contextKeys(graph), QStringList({"ex: http://ex.org/", "sh: http://sh-stored/"}));
        QCOMPARE(tripleTexts(graph), QStringList({"http://ex.org/s http://sh-stored/p 1"}));
    }

    void predicateObjectsAccumulateAcrossStatements() {
        rdf::Graph graph;
        graph.parseTurtle(
            view(exPrefix + "ex:s ex:p 1 .\nex:t ex:p 3 .\nex:s ex:q 4 ; ex:p 2, 1 ."));
        // Five objects are written but the last 1 repeats the first statement, so four triples
        // remain: 1, 3, 4 and 2.
        QCOMPARE(graph.triples().size(), std::size_t(4));
        QCOMPARE(values(graph.objects(ex.withAttr("s"), ex.withAttr("p"))),
                 QStringList({"1", "2"}));
        // Groups follow first appearance. ex:s comes before ex:t although it continues after it,
        // and its ex:p comes before ex:q although the object 2 was added to ex:p last.
        const std::vector<rdf::SubjectGroup> groups = graph.groups();
        QCOMPARE(groups.size(), std::size_t(2));
        QCOMPARE(groups[0].subject, ex.withAttr("s"));
        QCOMPARE(groups[0].predicates.size(), std::size_t(2));
        QCOMPARE(groups[0].predicates[0].predicate, ex.withAttr("p"));
        QCOMPARE(values(groups[0].predicates[0].objects), QStringList({"1", "2"}));
        QCOMPARE(values(groups[0].predicates[1].objects), QStringList({"4"}));
        QCOMPARE(groups[1].subject, ex.withAttr("t"));
        // A predicate that the subject lacks gives an empty list, not an error.
        QVERIFY(graph.objects(ex.withAttr("s"), ex.withAttr("none")).empty());
    }

    void failedParseLeavesTheGraphUnchanged_data() {
        // The rows fail only after the text has already offered something to store: a new prefix,
        // a base or whole triples. A parse that wrote to the graph as it went would leave traces
        // of them.
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("syntax error at the end") << QByteArray(
            "@prefix ex: <http://changed/> .\n@base <http://b/> .\n<x> <y> 1 .\n<x> <y>");
        // A prefix may be declared later in the text, so nope can be refused for certain only once
        // the end is reached.
        QTest::newRow("undeclared prefix after triples")
            << QByteArray("@prefix new: <http://new/> .\nnew:s new:p 1 .\nnope:s new:p 2 .");
        QTest::newRow("blank node after triples") << QByteArray("<a> <b> <c> .\n<a> <b> [] .");
    }
    void failedParseLeavesTheGraphUnchanged() {
        QFETCH(QByteArray, text);
        rdf::Graph graph;
        graph.bind("ex", ex);
        graph.parseTurtle("ex:s ex:p 1, 2 . <#a> ex:p ex:s .", "http://pod/doc.ttl");
        const QStringList triplesBefore = tripleTexts(graph);
        const QStringList ctxBefore = contextKeys(graph);
        // parseOutcome gives an empty message when the text parses, so a non-empty one proves that
        // the parse failed.
        QVERIFY(!parseOutcome(graph, view(text)).message.isEmpty());
        QCOMPARE(tripleTexts(graph), triplesBefore);
        QCOMPARE(contextKeys(graph), ctxBefore);
        QCOMPARE(graph.base(), std::string("http://pod/doc.ttl"));
        // The set still knows its triples.
        graph.parseTurtle("ex:s ex:p 2, 3 .");
        QCOMPARE(tripleTexts(graph),
                 triplesBefore + QStringList({"http://ex.org/s http://ex.org/p 3"}));
    }

    // Duplicates are dropped within a list, between statements and for names whose prefix is
    // declared later: late:s turns out to be ex:s. What remains is the integer 1 and the string
    // "1", which differ in datatype.
    void equalTriplesAreKeptOnce() {
        rdf::Graph graph;
        graph.parseTurtle(view(exPrefix +
                               "ex:s ex:p 1, 1, \"1\" .\nex:s ex:p 1 .\n"
                               "late:s ex:p 1 . late:s ex:p 1 . @prefix late: <http://ex.org/> ."));
        QCOMPARE(tripleTexts(graph), QStringList({"http://ex.org/s http://ex.org/p 1",
                                                  "http://ex.org/s http://ex.org/p 1"}));
        QVERIFY(graph.triples()[0].obj != graph.triples()[1].obj); // 1 and "1"
    }

    void relativeIrisResolveAgainstTheBase() {
        rdf::Graph graph;
        const std::string doc = "http://localhost:3000/patient/solid-health/medical/x.ttl";
        graph.parseTurtle("<#me> <http://p> <../../profile/card#me>, \"v\" .", doc);
        // A base passed as an argument is only remembered. The stored subject stays "#me", and
        // resolve() joins it with the base on request.
        QCOMPARE(bytes(graph.triples()[0].sub.value()), QByteArray("#me"));
        QCOMPARE(graph.base(), doc);
        QCOMPARE(bytes(graph.resolve(graph.triples()[0].sub).value()), bytes(doc) + "#me");
        // Subject and objects are both resolved here. From the folder
        // /patient/solid-health/medical/, the two "../" lead up to /patient/. The literal "v"
        // passes through unchanged.
        QCOMPARE(values(graph.resolvedObjects(rdf::URIRef(doc + "#me"), rdf::URIRef("http://p"))),
                 QStringList({"http://localhost:3000/patient/profile/card#me", "v"}));
        // objects() compares terms as stored, so the absolute IRI does not match "#me".
        QVERIFY(graph.objects(rdf::URIRef(doc + "#me"), rdf::URIRef("http://p")).empty());

        // After the text's own @base, IRIs are resolved as they are read.
        rdf::Graph withBaseDirective;
        withBaseDirective.parseTurtle("<before> <p> <o> .\n@base <dir/> .\n<a> <p> <b> .\n"
                                      "BASE <http://other/>\n<c> <p> <d> .",
                                      "http://pod/x/doc.ttl");
        QCOMPARE(withBaseDirective.base(), std::string("http://pod/x/doc.ttl"));
        QCOMPARE(
            tripleTexts(withBaseDirective),
            QStringList({"before p o", "http://pod/x/dir/a http://pod/x/dir/p http://pod/x/dir/b",
                         "http://other/c http://other/p http://other/d"}));
        QCOMPARE(bytes(withBaseDirective.resolve(withBaseDirective.triples()[0].sub).value()),
                 QByteArray("http://pod/x/before"));
        // The second directive replaces the entry of the first; there is one BASE entry with the
        // latest IRI.
        QCOMPARE(contextKeys(withBaseDirective), QStringList({"BASE http://other/"}));

        // With no base at all, resolve() hands back the relative IRI unchanged.
        rdf::Graph noBase;
        noBase.parseTurtle("<#me> <p> <o> .");
        QCOMPARE(bytes(noBase.resolve(noBase.triples()[0].sub).value()), QByteArray("#me"));
    }

    void webIdProfileNamesItsIssuer() {
        rdf::Graph graph;
        const std::string card = "http://localhost:3000/patient/profile/card";
        graph.parseTurtle(view(fixture("webid-profile.ttl")), card);
        const std::vector<rdf::Term> issuers = graph.resolvedObjects(
            rdf::URIRef(card + "#me"), rdf::URIRef("http://www.w3.org/ns/solid/terms#oidcIssuer"));
        QCOMPARE(values(issuers), QStringList({"http://localhost:3000/"}));
        // values() would show the same text for a string literal, so the kind is checked on its
        // own.
        QVERIFY(issuers[0].isUriRef());
    }

    void containerListingNamesItsChildren() {
        rdf::Graph graph;
        // The closing slash matters for resolving: a relative name replaces whatever follows the
        // last slash of the base, so without it "medical" would be lost.
        const std::string folder = "http://localhost:3000/patient/solid-health/medical/";
        graph.parseTurtle(view(fixture("container-listing.ttl")), folder);
        QCOMPARE(values(graph.resolvedObjects(rdf::URIRef(folder),
                                              rdf::URIRef("http://www.w3.org/ns/ldp#contains"))),
                 QStringList({QString::fromStdString(folder + "profile.ttl"),
                              QString::fromStdString(folder + "blood-glucose.ttl"),
                              QString::fromStdString(folder + "diary/")}));
    }

    // A folder created with a charset in its content type: the server lists that
    // parameter as a blank node.
    void containerListingWithBlankNodeMetadata() {
        const QByteArray listing = fixture("container-listing-charset.ttl");
        const std::string folder = "http://localhost:3000/patient/solid-health/updates/";
        // By default a blank node fails the parse, and the error names its place in the listing.
        rdf::Graph refused;
        const ParseOutcome outcome = parseOutcome(refused, view(listing), folder);
        QCOMPARE(outcome.message, QByteArray("blank nodes are not supported"));
        QCOMPARE(outcome.line, 6);
        QCOMPARE(outcome.column, 63);

        rdf::Graph graph;
        // The option is set for this one call. Statements with a blank node are left out and the
        // rest of the listing is read as usual.
        graph.parseTurtle(view(listing), folder, {.skipBlankNodeStatements = true});
        QCOMPARE(values(graph.resolvedObjects(rdf::URIRef(folder),
                                              rdf::URIRef("http://www.w3.org/ns/ldp#contains"))),
                 QStringList({QString::fromStdString(folder + "h.ttl"),
                              QString::fromStdString(folder + "f_20230101T000000.ttl"),
                              QString::fromStdString(folder + "g.ttl")}));
        // All but the three statements of the blank node.
        QCOMPARE(graph.triples().size(), std::size_t(13));
        // The count alone would not notice a wrong triple in place of a right one, so the
        // predicates are checked too.
        for (const rdf::Triple &triple : graph.triples())
            QVERIFY(!triple.pre.value().starts_with("urn:") &&
                    !triple.pre.value().ends_with("#label"));
    }

    // The pod server rewrites a document after each PATCH with its own writer.
    void documentAsThePodServerRewritesIt() {
        rdf::Graph graph;
        const std::string doc = "http://localhost:3000/patient/solid-health/medical/profile.ttl";
        graph.parseTurtle(view(fixture("patched-profile.ttl")), doc);
        const rdf::URIRef me(doc + "#me");
        const rdf::Namespace onto("https://ontology.plovar.example.org/health/onto#");
        // Returns the single object of a property. No object and several objects both give the
        // literal "missing", so the comparison at the call fails with a readable value instead of
        // an index out of range.
        auto only = [&](const char *local) {
            const std::vector<rdf::Term> found = graph.resolvedObjects(me, onto.withAttr(local));
            return found.size() == 1 ? found[0] : rdf::Term(rdf::Literal("missing"));
        };
        // These comparisons work on whole terms, so a right text with a wrong datatype or language
        // still fails.
        QCOMPARE(only("ivz"), rdf::Term(rdf::Literal("0a1b2c3d", rdf::XSD::string())));
        QCOMPARE(only("encryptVal"),
                 rdf::Term(rdf::Literal("U2FsdGVkX1+abc/def==", rdf::XSD::string())));
        QCOMPARE(only("owner"),
                 rdf::Term(rdf::URIRef("http://localhost:3000/patient/profile/card#me")));
        QCOMPARE(only("value"), rdf::Term(rdf::Literal("5.5", rdf::XSD::float_())));
        QCOMPARE(only("count"), rdf::Term(rdf::Literal("3", rdf::XSD::integer())));
        QCOMPARE(only("ok"), rdf::Term(rdf::Literal("true", rdf::XSD::boolean())));
        QCOMPARE(only("when"),
                 rdf::Term(rdf::Literal("2023-05-01T10:00:00Z", rdf::XSD::dateTimeStamp())));
        QCOMPARE(only("note"), rdf::Term(rdf::Literal::withLang("Hallo", "de")));
        // Covers an escaped quote, a line break and a "#" inside one string; the "#" must not
        // start a comment there.
        QCOMPARE(only("comment"),
                 rdf::Term(rdf::Literal("She said \"hi\"\nthen left # not a comment",
                                        rdf::XSD::string())));
        QCOMPARE(only("ratio"), rdf::Term(rdf::Literal("1.5e3", rdf::XSD::double_())));
        QCOMPARE(only("dec"), rdf::Term(rdf::Literal("2.50", rdf::XSD::decimal())));
        // Several objects are expected here, which only() would report as missing. Their order is
        // part of the check.
        QCOMPARE(values(graph.resolvedObjects(me, onto.withAttr("tags"))),
                 QStringList({"a", "b@c", "10:30"}));
        QCOMPARE(values(graph.resolvedObjects(me, rdf::RDF::type())),
                 QStringList({"http://www.w3.org/2002/07/owl#NamedIndividual",
                              "https://ontology.plovar.example.org/health/onto#PrivateProfile"}));
    }

    // A second parse keeps the first one's triples and prefixes and appends its own after them.
    void parsingAgainAddsAfterwards() {
        rdf::Graph graph;
        graph.parseTurtle(view(exPrefix + "ex:s ex:p 1 ."));
        graph.parseTurtle("@prefix o: <http://o/> .\no:s o:p 2 .");
        QCOMPARE(tripleTexts(graph),
                 QStringList({"http://ex.org/s http://ex.org/p 1", "http://o/s http://o/p 2"}));
        QCOMPARE(contextKeys(graph), QStringList({"ex: http://ex.org/", "o: http://o/"}));
    }

    // A parse keeps its terms in shared blocks: terms taken from the graph stay
    // whole after it has gone, also when the last of them goes on another thread.
    void termsOutliveTheirGraph() {
        QByteArray text = exPrefix;
        // Each round writes two triples with the same subject, 40000 in all: the even positions
        // hold the string, the odd ones the IRI ex:o.
        for (int i = 0; i < 20000; ++i) {
            const QByteArray n = QByteArray::number(i);
            text += "ex:s" + n + " ex:p \"value " + n + "\", ex:o" + n + " .\n";
        }
        std::vector<rdf::Term> kept;
        {
            rdf::Graph graph;
            graph.parseTurtle(view(text));
            // Steps of 999 reach 0 to 39960, which makes 41 triples and 82 kept terms. The odd
            // step alternates between even and odd positions, so both kinds of object are kept.
            for (std::size_t i = 0; i < graph.triples().size(); i += 999) {
                kept.push_back(graph.triples()[i].sub);
                kept.push_back(graph.triples()[i].obj);
            }
        }
        QCOMPARE(kept.size(), std::size_t(82));
        auto expected = [](std::size_t i) {
            const QByteArray n = QByteArray::number(qulonglong(i / 2 * 999 / 2));
            return i % 2 == 0 ? "http://ex.org/s" + n
                   : i / 2 % 2 == 0 ? "value " + n
                                    : "http://ex.org/o" + n;
        };
        // Splits the terms in halves of 41. The erase matters: without it, kept would still hold
        // the second half, and the thread would not be the last to let go of it.
        std::vector<rdf::Term> later(kept.begin() + 41, kept.end());
        kept.erase(kept.begin() + 41, kept.end());
        for (std::size_t i = 0; i < kept.size(); ++i)
            QCOMPARE(bytes(kept[i].value()), expected(i));
        // The first half is released here, before the thread starts, so the remaining terms alone
        // have to keep their text alive.
        kept.clear();
        QStringList seen;
        // The lambda is mutable because it clears its own terms, which makes the last release
        // happen on that thread. It only collects texts: a failing QCOMPARE would return from the
        // lambda, not from the test. After join(), seen can be read without a lock.
        std::thread([&seen, terms = std::move(later)]() mutable {
            for (const rdf::Term &term : terms)
                seen << QString::fromUtf8(bytes(term.value()));
            terms.clear();
        }).join();
        QCOMPARE(seen.size(), 41);
        for (int i = 0; i < seen.size(); ++i)
            QCOMPARE(seen[i].toUtf8(), expected(std::size_t(41 + i)));
    }

    void veryLongStringIsReadWhole() {
        QByteArray text = "<s> <p> \"";
        // 100 MiB in a single token, 104857600 bytes, must arrive with no byte cut off.
        text.append(QByteArray(100 * 1024 * 1024, 'x'));
        text.append("\" .\n");
        rdf::Graph graph;
        graph.parseTurtle(view(text));
        QCOMPARE(graph.triples()[0].obj.value().size(), std::size_t(100 * 1024 * 1024));

        text.chop(4); // without its closing quote, the error names where the string began
        rdf::Graph unterminated;
        const ParseOutcome outcome = parseOutcome(unterminated, view(text));
        QCOMPARE(outcome.message, QByteArray("unterminated string"));
        QCOMPARE(outcome.line, 1);
        // Columns count from 1: "<s> <p> " takes eight, so the opening quote stands in column 9,
        // far from the end of the text where the missing quote is noticed.
        QCOMPARE(outcome.column, 9);
    }
};

// Defines a main() that creates no application object. The .moc include below is needed because a
// class with Q_OBJECT is defined in this source file rather than in a header.
QTEST_APPLESS_MAIN(TestGraphParse)
#include "test_graph_parse.moc"
