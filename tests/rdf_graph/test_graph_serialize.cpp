/*
 * Fills graphs through the add and bind calls or by parsing, has them written as Turtle and
 * compares the text byte for byte. Writing takes two steps: serialize() builds the text inside the
 * graph and may throw, and serializedText() then gives what was built, even after a failure. Exact
 * layout, the choice between prefixed names and full IRIs, and the order of prefixes are therefore
 * all fixed by these tests. Others cover the rules for adding triples, and the last one reads
 * written text back and compares the triples.
 */
#include "rdf_test.h"

namespace {

// The tests spell these IRIs out again in their expected texts, so a change here has to be made
// there too.
const char *const dataNs = "https://plovar.example.org/health/data#";
const char *const ontoNs = "https://ontology.plovar.example.org/health/onto#";

// Takes the graph by non-const reference because serialize() stores its result in it. An exception
// from serialize() passes through to the caller.
QByteArray serialized(rdf::Graph &graph) {
    graph.serialize();
    return bytes(graph.serializedText());
}

// The graph ends with this function; the returned bytes are a copy of its text, so they stay
// valid.
QByteArray serializedFrom(const QByteArray &turtle) {
    rdf::Graph graph;
    graph.parseTurtle(view(turtle));
    return serialized(graph);
}

} // namespace

class TestGraphSerialize : public QObject {
    Q_OBJECT
private slots:
    void bloodGlucoseObservationIsWrittenAsExpected() {
        const rdf::Namespace data(dataNs), onto(ontoNs);
        rdf::Graph graph;
        graph.bind("sh-data", data);
        graph.bind("sh-onto", onto);
        const rdf::URIRef s = data.withAttr("BGO-x");
        QVERIFY(graph.addNamedIndividualToGroups(s));
        graph.addTripleToGroups(s, rdf::RDF::type(), onto.withAttr("BloodGlucoseObservation"));
        graph.addTripleToGroups(s, onto.withAttr("value"), rdf::Literal("5.5", rdf::XSD::float_()));
        graph.addTripleToGroups(s, onto.withAttr("type"),
                                rdf::Literal("pre-lunch", rdf::XSD::string()));
        // The two bound prefixes come first, then the standard ones in the order in which the
        // added terms needed them: rdf and owl for the named individual, xsd for the first typed
        // value. Both types share one "a" line because they have the same predicate.
        QCOMPARE(
            serialized(graph),
            QByteArray("@prefix sh-data: <https://plovar.example.org/health/data#> .\n"
                       "@prefix sh-onto: <https://ontology.plovar.example.org/health/onto#> .\n"
                       "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
                       "@prefix owl: <http://www.w3.org/2002/07/owl#> .\n"
                       "@prefix xsd: <http://www.w3.org/2001/XMLSchema#> .\n"
                       "\n"
                       "sh-data:BGO-x\n"
                       "    a owl:NamedIndividual, sh-onto:BloodGlucoseObservation ;\n"
                       "    sh-onto:value \"5.5\"^^xsd:float ;\n"
                       "    sh-onto:type \"pre-lunch\"^^xsd:string .\n"));
        // A second call rebuilds the same text.
        QCOMPARE(serialized(graph), bytes(graph.serializedText()));
        // Still five prefix lines after repeated calls: each call replaces the text. Appending
        // would give a multiple of five.
        QCOMPARE(serialized(graph).count("@prefix"), 5);
    }

    void parsedDocumentsAreWrittenAsExpected_data() {
        QTest::addColumn<QByteArray>("turtle");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray ex = "@prefix ex: <http://ex.org/> .\n";
        // Even without prefixes and subjects, the line break that ends the prefix block is
        // written.
        QTest::newRow("empty graph") << QByteArray("") << QByteArray("\n");
        // The second ex:s statement joins the first block, ahead of ex:t. Parsing the numbers and
        // booleans adds no xsd prefix, so their datatypes are written as full IRIs.
        QTest::newRow("subject blocks")
            << ex + "ex:s ex:p ex:o, ex:o2 ; ex:q 1 .\nex:t ex:p \"x\"@de .\nex:s ex:r true ."
            << ex + "\nex:s\n    ex:p ex:o, ex:o2 ;\n"
                    "    ex:q \"1\"^^<http://www.w3.org/2001/XMLSchema#integer> ;\n"
                    "    ex:r \"true\"^^<http://www.w3.org/2001/XMLSchema#boolean> .\n"
                    "ex:t\n    ex:p \"x\"@de .\n";
        // The object is the namespace IRI itself, so its local name is empty and a lone ":" is
        // left.
        QTest::newRow("empty prefix") << QByteArray("@prefix : <http://e/> . :s :p : .")
                                      << QByteArray("@prefix : <http://e/> .\n\n:s\n    :p : .\n");
        QTest::newRow("first matching prefix wins")
            << QByteArray("@prefix a: <http://e/> . @prefix b: <http://e/x-> . b:y b:z b:w .")
            << QByteArray("@prefix a: <http://e/> .\n@prefix b: <http://e/x-> .\n\n"
                          "a:x-y\n    a:x-z a:x-w .\n");
        QTest::newRow("base") << QByteArray("@base <http://b/> . <http://b/s> <http://b/p> <o#x> .")
                              << QByteArray("@base <http://b/> .\n\n<s>\n    <p> <o#x> .\n");
        // The short form "a" is valid for a predicate only; the same IRI as an object must be
        // written as rdf:type.
        QTest::newRow("type as object keeps its name")
            << QByteArray("@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
                          "<http://s> a rdf:type .")
            << QByteArray("@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n\n"
                          "<http://s>\n    a rdf:type .\n");
        // A local name with parentheses would need backslashes, so the writer falls back to the
        // full IRI. The dot in v1.0 and the percent sequence may stand in a name and keep the
        // prefix.
        QTest::newRow("local name that needs escapes")
            << ex + "ex:s ex:p ex:Porridge\\(oats\\), ex:v1.0, ex:a%20b ."
            << ex + "\nex:s\n    ex:p <http://ex.org/Porridge(oats)>, ex:v1.0, ex:a%20b .\n";
        // The expected text is split after \xa9 because a C++ hex escape takes as many hex digits
        // as follow, and the next letter, b, is one.
        QTest::newRow("relative and escaped IRIs") << QByteArray("<#me> <p> <a\\u00E9b> .")
                                                   << QByteArray("\n<#me>\n    <p> <a\xc3\xa9"
                                                                 "b> .\n");
        // A long string comes back in single quotes' double form, on one line: inner quotes and
        // backslashes are escaped and the line break becomes \n.
        QTest::newRow("escaped values")
            << QByteArray("@prefix xsd: <http://www.w3.org/2001/XMLSchema#> .\n"
                          "<http://s> <http://p> \"\"\"a \"q\" \\\\ b\nc\"\"\" .")
            << QByteArray("@prefix xsd: <http://www.w3.org/2001/XMLSchema#> .\n\n<http://s>\n"
                          "    <http://p> \"a \\\"q\\\" \\\\ b\\nc\"^^xsd:string .\n");
        QTest::newRow("xsd bound elsewhere")
            << QByteArray("@prefix xsd: <http://elsewhere/> .\n<http://s> <http://p> \"x\" .")
            << QByteArray("@prefix xsd: <http://elsewhere/> .\n\n<http://s>\n    <http://p> "
                          "\"x\"^^<http://www.w3.org/2001/XMLSchema#string> .\n");
    }
    void parsedDocumentsAreWrittenAsExpected() {
        QFETCH(QByteArray, turtle);
        QFETCH(QByteArray, expected);
        QCOMPARE(serializedFrom(turtle), expected);
    }

    void literalTurtleForms() {
        QCOMPARE(rdf::Literal::withLang("Hallo", "de").toTtl(), std::string("\"Hallo\"@de"));
        // toTtl() knows no graph and thus no bound prefixes; it uses the fixed name xsd. It also
        // does not check the value against the datatype, as a"b is no date.
        QCOMPARE(rdf::Literal("a\"b", rdf::XSD::dateTime()).toTtl(),
                 std::string("\"a\\\"b\"^^xsd:dateTime"));
        const rdf::URIRef thing(rdf::OWL::owl() + "Thing");
        // An OWL datatype counts as a name when the value is empty and is written without quotes.
        // With a value there is no Turtle form, and neither is there one for a datatype from an
        // unknown namespace.
        QCOMPARE(rdf::Literal("", thing).toTtl(), std::string("owl:Thing"));
        QVERIFY_THROWS_EXCEPTION(rdf::Error, rdf::Literal("x", thing).toTtl());
        QVERIFY_THROWS_EXCEPTION(rdf::Error, rdf::Literal("x", rdf::URIRef("http://t")).toTtl());
    }

    void literalWithoutTurtleFormLeavesThePrefixBlock() {
        rdf::Graph graph;
        graph.bind("ex", rdf::Namespace("http://ex.org/"));
        // The datatype lies in the namespace bound to ex, which does not help: having a prefix is
        // not enough to give a literal a Turtle form.
        graph.addTripleToGroups(rdf::URIRef("http://ex.org/s"), rdf::URIRef("http://ex.org/p"),
                                rdf::Literal("x", rdf::URIRef("http://ex.org/type")));
        try {
            graph.serialize();
            QFAIL("no error");
        } catch (const rdf::Error &e) {
            QCOMPARE(QByteArray(e.what()), QByteArray("Conversion to ttl not implemented!"));
        }
        // The text is not empty after the failure: the prefix lines and the blank line remain, but
        // nothing of the subject. A caller must go by the exception and not by whether there is
        // text.
        QCOMPARE(bytes(graph.serializedText()), QByteArray("@prefix ex: <http://ex.org/> .\n\n"));
    }

    // The reader refuses these IRIs, so the writer does not write them: a diary
    // product named "a<b" must fail at the save, not on the next read.
    void iriThatCannotReadBackIsRefused_data() {
        // Tells which part gets the bad IRI: 0 subject, 1 predicate, 2 object, 3 datatype, 4 the
        // namespace of the prefix. The other column is the text left over after the failure.
        QTest::addColumn<int>("place");
        QTest::addColumn<QByteArray>("prefixBlock");
        const QByteArray ex = "@prefix ex: <http://ex.org/> .\n";
        QTest::newRow("subject") << 0 << ex + "\n";
        QTest::newRow("predicate") << 1 << ex + "\n";
        QTest::newRow("object") << 2 << ex + "\n";
        // The datatype starts with the XSD namespace, so adding the literal registers xsd, and its
        // line appears in the text that remains.
        QTest::newRow("datatype") << 3
                                  << ex + "@prefix xsd: <http://www.w3.org/2001/XMLSchema#> .\n\n";
        // The prefix line itself cannot be written, so the failure comes before any text.
        QTest::newRow("prefix") << 4 << QByteArray();
    }
    void iriThatCannotReadBackIsRefused() {
        QFETCH(int, place);
        QFETCH(QByteArray, prefixBlock);
        const std::string bad = "http://ex.org/diary#A<b";
        const rdf::URIRef ok("http://ex.org/ok");
        rdf::Graph graph;
        graph.bind("ex", rdf::Namespace(place == 4 ? bad : "http://ex.org/"));
        if (place == 3) {
            graph.addTripleToGroups(
                ok, ok, rdf::Literal("x", rdf::URIRef(std::string(rdf::XSD::xsd()) + "a<b")));
        } else {
            // For place 4 all three terms are valid, which leaves the bound namespace as the one
            // possible cause of the error.
            graph.addTripleToGroups(place == 0 ? rdf::URIRef(bad) : ok,
                                    place == 1 ? rdf::URIRef(bad) : ok,
                                    place == 2 ? rdf::URIRef(bad) : ok);
        }
        try {
            graph.serialize();
            // Reached when nothing was thrown; the written text becomes the failure message and
            // shows where the bad IRI went.
            QFAIL(qPrintable(QString::fromStdString(graph.serializedText())));
        } catch (const rdf::Error &e) {
            QCOMPARE(QByteArray(e.what()),
                     QByteArray("an IRI holds \"<\" (U+003C), which no Turtle IRI can hold"));
        }
        // A subject and predicate that could be written do not remain either when a later term of
        // the block is refused.
        QCOMPARE(bytes(graph.serializedText()), prefixBlock);
    }

    void owlDatatypeWithEmptyValueIsWrittenAsAName() {
        rdf::Graph graph;
        graph.addTripleToGroups(rdf::URIRef("http://s"), rdf::URIRef("http://p"),
                                rdf::Literal("", rdf::URIRef(rdf::OWL::owl() + "Thing")));
        // Adding the literal registers owl through its datatype, so the name written for it has
        // its prefix line.
        QCOMPARE(serialized(graph), QByteArray("@prefix owl: <http://www.w3.org/2002/07/owl#> .\n\n"
                                               "<http://s>\n    <http://p> owl:Thing .\n"));
    }

    void bindRefusesATakenPrefix() {
        rdf::Graph graph;
        const rdf::Namespace ns(dataNs);
        graph.bind("sh-data", ns);
        try {
            // With or without the colon it is the same prefix, so the second bind is refused even
            // though the namespace is equal. A declaration in parsed text, by contrast, replaces a
            // bound prefix.
            graph.bind("sh-data:", ns);
            QFAIL("no error");
        } catch (const rdf::Error &e) {
            QCOMPARE(QByteArray(e.what()),
                     QByteArray("sh-data: already exists in prefixed namespaces!"));
        }
        QCOMPARE(graph.ctx().size(), std::size_t(1));

        rdf::Graph empty;
        empty.bind("", ns);
        // The empty prefix is stored as a lone colon, the same key that "@prefix :" gives when
        // parsed.
        QCOMPARE(empty.ctx()[0].first, std::string(":"));
        empty.addTripleToGroups(ns.withAttr("s"), ns.withAttr("p"), ns.withAttr("o"));
        QCOMPARE(serialized(empty),
                 QByteArray(
                     "@prefix : <https://plovar.example.org/health/data#> .\n\n:s\n    :p :o .\n"));
    }

    void standardPrefixesAreRegisteredOnce() {
        rdf::Graph graph;
        // Another name for the FOAF namespace does not stop foaf from being registered as well.
        graph.bind("mine", rdf::Namespace("http://xmlns.com/foaf/0.1/"));
        const rdf::URIRef s("http://xmlns.com/foaf/0.1/me");
        graph.addTripleToGroups(s, rdf::URIRef("http://www.w3.org/2000/01/rdf-schema#label"),
                                rdf::Literal("me", rdf::XSD::string()));
        graph.addTripleToGroups(s, rdf::RDF::type(), rdf::OWL::NamedIndividual());
        QStringList keys;
        for (const auto &[key, iri] : graph.ctx())
            keys << QString::fromStdString(key);
        // Within a triple the order is subject, predicate, object: foaf, rdfs and xsd come from
        // the first triple, rdf and owl from the second. FOAF and the others appear once however
        // often they are used.
        QCOMPARE(keys, QStringList({"mine:", "foaf:", "rdfs:", "xsd:", "rdf:", "owl:"}));
    }

    void addedObjectsAccumulateOnce() {
        const rdf::URIRef s("http://s"), p("http://p");
        rdf::Graph graph;
        // The parsed object is the first of the two; triples added in code join the same group as
        // parsed ones and follow them.
        graph.parseTurtle("<http://s> <http://p> \"o1\" .");
        graph.addTripleToGroups(s, p, rdf::Literal("o2", rdf::XSD::string()));
        graph.addTripleToGroups(s, p, rdf::Literal("o2", rdf::XSD::string()));
        QCOMPARE(graph.triples().size(), std::size_t(2));
        const std::vector<rdf::SubjectGroup> groups = graph.groups();
        QCOMPARE(groups[0].predicates[0].objects.size(), std::size_t(2));
        QCOMPARE(bytes(groups[0].predicates[0].objects[1].value()), QByteArray("o2"));
    }

    // The call adds the type only when the graph has no triple with that subject yet, and its
    // result tells whether it did. It therefore has to come before the other triples of a new
    // subject.
    void namedIndividualOnlyForANewSubject() {
        const rdf::URIRef s("http://s"), t("http://t");
        rdf::Graph graph;
        graph.addTripleToGroups(s, rdf::URIRef("http://p"), rdf::Literal("1"));
        QVERIFY(!graph.addNamedIndividualToGroups(s));
        QCOMPARE(graph.triples().size(), std::size_t(1));
        QVERIFY(graph.addNamedIndividualToGroups(t));
        QVERIFY(!graph.addNamedIndividualToGroups(t));
        graph.addTripleToGroups(t, rdf::URIRef("http://p"), rdf::Literal("2"));
        // The line ends in a semicolon because the subject has a further predicate; as the last
        // one it would end in a full stop.
        QVERIFY(serialized(graph).contains("<http://t>\n    a owl:NamedIndividual ;\n"));
    }

    // Whatever the values hold, the written text reads back as the same triples.
    void writtenTextReadsBackTheSame_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("quotes") << QByteArray("say \"hi\" and 'bye'");
        QTest::newRow("triple quotes") << QByteArray("\"\"\" and '''");
        // The value ends in a backslash; written without doubling, it would escape the closing
        // quote.
        QTest::newRow("backslashes") << QByteArray("C:\\Users\\x\\");
        // The carriage returns must survive as well: \r\n may not turn into \n, nor may the last
        // \r be lost.
        QTest::newRow("line breaks") << QByteArray("one\ntwo\r\nthree\r");
        QTest::newRow("tab and controls") << QByteArray("a\tb\x01\x1f\x7f");
        // The length is given because a byte array built from a plain C string would stop at the
        // NUL and hold just "a".
        QTest::newRow("NUL") << QByteArray("a\0b", 3);
        QTest::newRow("hash") << QByteArray("#not a comment # either");
        QTest::newRow("colon") << QByteArray("10:30");
        QTest::newRow("at sign") << QByteArray("user@host");
        QTest::newRow("angle brackets") << QByteArray("<http://x>");
        QTest::newRow("edge blanks") << QByteArray("  padded  ");
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("non-ASCII") << QByteArray("Crème brûlée, 日本語, 🍵");
        // This is a backslash followed by letters, not an escape. It must not come back as "A" or
        // as a line break.
        QTest::newRow("escape-like text") << QByteArray("\\u0041 \\n");
    }
    void writtenTextReadsBackTheSame() {
        QFETCH(QByteArray, value);
        const rdf::Namespace data(dataNs), onto(ontoNs);
        rdf::Graph graph;
        graph.bind("sh-data", data);
        graph.bind("sh-onto", onto);
        const rdf::URIRef s = data.withAttr("DIARY-1");
        graph.addNamedIndividualToGroups(s);
        // The same value is added twice, once as xsd:string and once with a language; the two
        // literals differ, so both triples are kept.
        graph.addTripleToGroups(s, onto.withAttr("note"),
                                rdf::Literal(view(value), rdf::XSD::string()));
        graph.addTripleToGroups(s, onto.withAttr("note"),
                                rdf::Literal::withLang(view(value), "en"));
        graph.addTripleToGroups(s, onto.withAttr("food"), data.withAttr("Porridge_(oats,_40_g)"));
        // The object is the namespace IRI itself, with nothing left for a local name. As a type
        // added last, it is also written up beside the first type, which changes the order of the
        // triples.
        graph.addTripleToGroups(s, rdf::RDF::type(), rdf::URIRef(std::string(dataNs)));
        graph.addTripleToGroups(rdf::URIRef("#me"), rdf::RDF::type(), onto.withAttr("Patient"));
        graph.serialize();

        rdf::Graph reread;
        // The second graph gets no bind calls, so the names can be read only if the written text
        // declares its prefixes.
        reread.parseTurtle(graph.serializedText());
        // The text is written by subject, so compare the triples as sets.
        auto texts = [](const rdf::Graph &g) {
            QList<QByteArray> list;
            for (const rdf::Triple &triple : g.triples())
                list << bytes(triple.toString());
            // Sorting removes the order, but repeated lines would still count, so an extra or a
            // missing triple makes the lists differ.
            std::sort(list.begin(), list.end());
            return list;
        };
        QCOMPARE(texts(reread), texts(graph));
    }
};

// Defines main(), so these tests form a program of their own and cannot be linked together with
// the parse tests.
QTEST_APPLESS_MAIN(TestGraphSerialize)
#include "test_graph_serialize.moc"
