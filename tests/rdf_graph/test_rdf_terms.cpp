/*
 * Checks the value types of the rdf library: building, comparing, hashing and printing terms,
 * joining and resolving IRIs, and escaping text for Turtle. Most tests are tables: a method ending
 * in _data fills rows, and the method of the same name runs once for each row. Rows hold
 * QByteArray, and view() and bytes() carry that text to the library and back. Before each row
 * init() empties loggedRecords and installs recordLog(), so a row sees just the log records it
 * caused; cleanup() takes the handler away again.
 */
#include "rdf_test.h"

#include <QStringList>

#include <unordered_set>

namespace {

// Sits at namespace scope because recordLog() is a plain function with no object to write to. It
// grows until init() clears it.
QStringList loggedRecords;

// Flattens one record into "level logger message", so that a test can compare whole lists of
// records at once. Levels other than Warning all become "other". The three-string form of arg()
// fills the places in one pass, so a "%1" inside a message stays as it is.
void recordLog(rdf::LogLevel level, std::string_view logger, std::string_view message) {
    loggedRecords << QStringLiteral("%1 %2 %3")
                         .arg(level == rdf::LogLevel::Warning ? "warning" : "other",
                              QString::fromUtf8(bytes(logger)), QString::fromUtf8(bytes(message)));
}

rdf::Term makeTerm(const QByteArray &written) {
    // "iri:<text>", "lit:<text>" (inferred), "lit:<text>^^<iri>", "lit:<text>@<tag>"
    const std::string_view text = view(written).substr(4);
    if (written.startsWith("iri:"))
        return rdf::URIRef(text);
    // Looked for before "@", so that a datatype IRI with an "@" in it is not split as a language
    // tag. The price is that a value with "^^" in it cannot be written in a row.
    if (const auto at = text.find("^^"); at != std::string_view::npos)
        return rdf::Literal(text.substr(0, at), rdf::URIRef(text.substr(at + 2)));
    // Splits at the first "@": "ja@de-CH-1901-x-phonebk" gives the value "ja" and the whole rest
    // as the tag.
    if (const auto at = text.find('@'); at != std::string_view::npos)
        return rdf::Literal::withLang(text.substr(0, at), text.substr(at + 1));
    // The one-argument constructor works out the datatype from the text itself.
    return rdf::Literal(text);
}

} // namespace

class TestRdfTerms : public QObject {
    Q_OBJECT
private slots:
    void init() {
        loggedRecords.clear();
        rdf::setLogHandler(recordLog);
    }
    // Qt Test calls this after a failed row as well, so recordLog() does not stay installed beyond
    // the row.
    void cleanup() { rdf::setLogHandler(nullptr); }

    // The datatype column holds the local name alone; the test puts the XSD namespace in front.
    // Read from top to bottom, the rows show the order of precedence: integer, then float, then
    // date-time, and string for what fits none of these.
    void literalWithoutDatatypeInfersOne_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QByteArray>("datatype");
        const QByteArray xsdInt = "int", xsdFloat = "float", dateTime = "dateTime",
                         stamp = "dateTimeStamp", string = "string";
        QTest::newRow("integer") << QByteArray("12") << xsdInt;
        QTest::newRow("signed integer") << QByteArray("+12") << xsdInt;
        QTest::newRow("negative integer") << QByteArray("-7") << xsdInt;
        QTest::newRow("hex integer") << QByteArray("0x1F") << xsdInt;
        // Blanks around a number do not stop it from being an integer, and the literal keeps them
        // in its value.
        QTest::newRow("integer with blanks") << QByteArray(" 42 ") << xsdInt;
        QTest::newRow("largest 64-bit") << QByteArray("9223372036854775807") << xsdInt;
        QTest::newRow("smallest 64-bit") << QByteArray("-9223372036854775808") << xsdInt;
        // The signed 64-bit range ends at 9223372036854775807, which is 2^63 - 1. One more is
        // still a number but no longer an integer here, so it falls through to float, as the
        // thirty digits below do.
        QTest::newRow("just over 64 bits") << QByteArray("9223372036854775808") << xsdFloat;
        QTest::newRow("decimal") << QByteArray("12.0") << xsdFloat;
        QTest::newRow("leading point") << QByteArray(".5") << xsdFloat;
        QTest::newRow("trailing point") << QByteArray("12.") << xsdFloat;
        QTest::newRow("exponent") << QByteArray("1e3") << xsdFloat;
        QTest::newRow("NaN") << QByteArray("NaN") << xsdFloat;
        QTest::newRow("minus Infinity") << QByteArray("-Infinity") << xsdFloat;
        QTest::newRow("thirty digits") << QByteArray("123456789012345678901234567890") << xsdFloat;
        // Could also be read as a date without hyphens; numbers are tried first, so it is an
        // integer.
        QTest::newRow("digits before dates") << QByteArray("20230501") << xsdInt;
        QTest::newRow("date") << QByteArray("2023-05-01") << dateTime;
        QTest::newRow("date-time with zone") << QByteArray("2023-05-01T10:00:00+10:00") << dateTime;
        QTest::newRow("date-time with fraction")
            << QByteArray("2023-05-01 10:00:00.250") << dateTime;
        // Only the capital Z gives dateTimeStamp. A numeric zone such as +10:00, or a small z as
        // in the next row, gives dateTime.
        QTest::newRow("date-time in Z") << QByteArray("2023-05-01T10:00:00Z") << stamp;
        QTest::newRow("date-time in z") << QByteArray("2023-05-01T10:00:00z") << dateTime;
        QTest::newRow("time alone") << QByteArray("10:30") << string;
        // There is no inference of booleans: "true" is a plain string unless a datatype is given.
        QTest::newRow("true") << QByteArray("true") << string;
        QTest::newRow("empty") << QByteArray("") << string;
        QTest::newRow("number and words") << QByteArray("12 apples") << string;
        // A number that breaks off is not read as far as it goes: "1e" has no exponent digits and
        // "0x" no hex digits, so both are strings.
        QTest::newRow("lone exponent") << QByteArray("1e") << string;
        QTest::newRow("lone hex prefix") << QByteArray("0x") << string;
    }
    void literalWithoutDatatypeInfersOne() {
        QFETCH(QByteArray, value);
        QFETCH(QByteArray, datatype);
        const rdf::Literal literal(view(value));
        // Has to pass before the next line dereferences the optional; on failure the macro leaves
        // the method.
        QVERIFY(literal.datatype().has_value());
        QCOMPARE(bytes(literal.datatype()->value()), bytes(rdf::XSD::xsd()) + datatype);
        QVERIFY(!literal.lang().has_value());
        // The value is the text as written, not a normal form: "+12" keeps its sign and "0x1F" its
        // hex digits.
        QCOMPARE(bytes(literal.value()), value);
    }

    // Inference runs just for a literal that has neither a datatype nor a tag. A tagged literal
    // reports no datatype at all, and a given datatype is kept as it is.
    void literalKeepsTheGivenDatatypeOrLanguage() {
        const rdf::Literal tagged = rdf::Literal::withLang("abc", "en");
        QVERIFY(!tagged.datatype());
        QCOMPARE(bytes(*tagged.lang()), QByteArray("en"));
        QCOMPARE(tagged.toString(), std::string("Literal(abc, lang: en)"));

        // "abc" is no integer, yet the literal is accepted and keeps xsd:int: the constructor does
        // not check the text against the datatype.
        const rdf::Literal typed("abc", rdf::XSD::int_());
        QCOMPARE(*typed.datatype(), rdf::XSD::int_());
        QCOMPARE(
            typed.toString(),
            std::string("Literal(abc, datatype: URIRef(http://www.w3.org/2001/XMLSchema#int))"));
    }

    // The three-argument constructor can express the forbidden pair, so the rule is kept at run
    // time by an exception. The message is compared whole, line break included.
    void literalRefusesBothDatatypeAndLanguage() {
        try {
            rdf::Literal("abc", rdf::XSD::string(), "en");
            // Reached only if the constructor returned; without it a missing exception would let
            // the test pass.
            QFAIL("no error");
        } catch (const rdf::Error &e) {
            QCOMPARE(QByteArray(e.what()),
                     QByteArray("A Literal can only have one of lang or datatype,\nper "
                                "https://www.w3.org/TR/rdf11-concepts/#section-Graph-Literal"));
        }
    }

    void termsCompareByKindAndText_data() {
        QTest::addColumn<QByteArray>("left");
        QTest::addColumn<QByteArray>("right");
        QTest::addColumn<bool>("equal");
        const QByteArray xsd = bytes(rdf::XSD::xsd());
        QTest::newRow("same IRI") << QByteArray("iri:http://a/b") << QByteArray("iri:http://a/b")
                                  << true;
        // IRIs are compared by their text, with no folding of case.
        QTest::newRow("IRI case matters")
            << QByteArray("iri:http://a/B") << QByteArray("iri:http://a/b") << false;
        QTest::newRow("IRI never equals a literal")
            << QByteArray("iri:http://a/b") << QByteArray("lit:http://a/b") << false;
        QTest::newRow("two inferred literals")
            << QByteArray("lit:5") << QByteArray("lit:5") << true;
        QTest::newRow("int against float") << "lit:5^^" + xsd + "int"
                                           << "lit:5^^" + xsd + "float" << false;
        // "5" is inferred to be xsd:int, so it equals a 5 given that datatype. A term does not
        // remember whether its datatype was inferred or given.
        QTest::newRow("inferred against given")
            << QByteArray("lit:5") << "lit:5^^" + xsd + "int" << true;
        QTest::newRow("language tags")
            << QByteArray("lit:ja@en") << QByteArray("lit:ja@de") << false;
        // Each side builds its own copy of the 20-character tag, so equality has to come from the
        // text of the tag.
        QTest::newRow("same long tag") << QByteArray("lit:ja@de-CH-1901-x-phonebk")
                                       << QByteArray("lit:ja@de-CH-1901-x-phonebk") << true;
        // The untagged "ja" is inferred to be xsd:string, while the tagged one has no datatype, so
        // they differ although their values match.
        QTest::newRow("tagged against typed")
            << QByteArray("lit:ja@en") << QByteArray("lit:ja") << false;
    }
    void termsCompareByKindAndText() {
        QFETCH(QByteArray, left);
        QFETCH(QByteArray, right);
        QFETCH(bool, equal);
        const rdf::Term a = makeTerm(left);
        const rdf::Term b = makeTerm(right);
        QCOMPARE(a == b, equal);
        // Asked both ways round, since equality must be symmetric for the hash containers that
        // hold terms.
        QCOMPARE(b == a, equal);
        // Equal terms must hash alike or a hash set would keep both. Unequal terms may share a
        // hash, so nothing is asked of them.
        if (equal)
            QCOMPARE(a.hash(), b.hash());
    }

    void equalTriplesCountOnceInASet() {
        const rdf::URIRef s("http://a/s"), p("http://a/p");
        std::unordered_set<rdf::Triple> set;
        set.insert(rdf::Triple{s, p, rdf::Literal("x")});
        // The same triple built from separate objects, with the datatype given instead of
        // inferred. The set drops it only if both the hash and the equality of Triple look at the
        // content of all three terms.
        set.insert(rdf::Triple{rdf::URIRef("http://a/s"), rdf::URIRef("http://a/p"),
                               rdf::Literal("x", rdf::XSD::string())});
        QCOMPARE(set.size(), std::size_t(1));
        // Subject and predicate are printed as bare IRIs, the object in its own text form with its
        // kind and datatype.
        QCOMPARE(set.begin()->toString(),
                 std::string("Triple<sub: http://a/s, pre: http://a/p, obj: Literal(x, datatype: "
                             "URIRef(http://www.w3.org/2001/XMLSchema#string))>"));
    }

    void termTextForms() {
        QCOMPARE(rdf::URIRef("http://a/b").toString(), std::string("URIRef(http://a/b)"));
        const rdf::Term object = rdf::Literal("x", rdf::XSD::string());
        QVERIFY(object.isLiteral());
        QCOMPARE(bytes(object.value()), QByteArray("x"));
        QCOMPARE(object.toLiteral().datatype()->value(), rdf::XSD::string().value());
        // A Term holds either kind, and asking for the wrong one throws instead of converting: a
        // literal "x" does not become an IRI.
        QVERIFY_THROWS_EXCEPTION(rdf::Error, object.toUriRef());
    }

    // Exactly one slash is put between base and local part: one is added when neither has it and
    // one dropped when both do. A base that ends in "#" is already complete, so the local part
    // follows it unchanged and "/x" keeps its slash.
    void slashJoinsWithOneSlash_data() {
        QTest::addColumn<QByteArray>("base");
        QTest::addColumn<QByteArray>("local");
        QTest::addColumn<QByteArray>("joined");
        QTest::newRow("both slashes")
            << QByteArray("http://ns/") << QByteArray("/x") << QByteArray("http://ns/x");
        QTest::newRow("no slash") << QByteArray("http://ns") << QByteArray("x")
                                  << QByteArray("http://ns/x");
        QTest::newRow("hash") << QByteArray("http://ns#") << QByteArray("x")
                              << QByteArray("http://ns#x");
        QTest::newRow("hash and slash")
            << QByteArray("http://ns#") << QByteArray("/x") << QByteArray("http://ns#/x");
        QTest::newRow("local slash")
            << QByteArray("http://ns") << QByteArray("/x") << QByteArray("http://ns/x");
        QTest::newRow("base slash")
            << QByteArray("http://ns/") << QByteArray("x") << QByteArray("http://ns/x");
    }
    void slashJoinsWithOneSlash() {
        QFETCH(QByteArray, base);
        QFETCH(QByteArray, local);
        QFETCH(QByteArray, joined);
        QCOMPARE(bytes(rdf::URIRef(view(base)).slash(view(local)).value()), joined);
    }

    void namespacesMakeTerms() {
        const rdf::Namespace ns("http://ns");
        // Unlike slash(), withAttr() joins the two texts with nothing in between, so a namespace
        // has to end in its own "#" or "/" to give a usable IRI.
        QCOMPARE(bytes(ns.withAttr("x").value()), QByteArray("http://nsx"));
        QVERIFY(ns.withAttr("x").inNamespace(ns));
        QVERIFY(!rdf::URIRef("http://other/x").inNamespace(ns));
        QCOMPARE(bytes(rdf::XSD().uriRef().value()),
                 QByteArray("http://www.w3.org/2001/XMLSchema#"));
        QCOMPARE(bytes(rdf::XSD::dateTimeStamp().value()),
                 QByteArray("http://www.w3.org/2001/XMLSchema#dateTimeStamp"));
        QCOMPARE(bytes(rdf::OWL::NamedIndividual().value()),
                 QByteArray("http://www.w3.org/2002/07/owl#NamedIndividual"));
        QCOMPARE(rdf::a(), rdf::RDF::type());
        QCOMPARE(bytes(rdf::RDF::type().value()),
                 QByteArray("http://www.w3.org/1999/02/22-rdf-syntax-ns#type"));

        QStringList keys;
        for (const auto &[prefix, iri] : rdf::standardPrefixes())
            keys << QString::fromStdString(prefix);
        // The order counts, since lists are compared element by element, and it is not
        // alphabetical. Sorting the prefixes in the library would fail here.
        QCOMPARE(keys, QStringList({"foaf", "xsd", "owl", "rdf", "rdfs"}));
    }

    // A doubtful IRI is still built; the check only logs a warning. Relative references and
    // schemes other than http and https count as doubtful, so "#me" and a mailto address warn
    // although both are legal.
    void iriCheckWarnsAboutNonHttpIris_data() {
        QTest::addColumn<QByteArray>("iri");
        QTest::addColumn<bool>("warns");
        QTest::newRow("http") << QByteArray("http://example.org/a#b") << false;
        QTest::newRow("https with query") << QByteArray("https://example.org/a?b=c") << false;
        QTest::newRow("fragment only") << QByteArray("#me") << true;
        QTest::newRow("empty") << QByteArray("") << true;
        QTest::newRow("other scheme") << QByteArray("mailto:a@b.org") << true;
        QTest::newRow("blank inside") << QByteArray("http://a b/") << true;
        // Inside brackets a "v" announces a future address form, which needs a hex version number
        // and a dot; "Z" is neither.
        QTest::newRow("bad IPv6 literal") << QByteArray("http://[vZ]/") << true;
    }
    void iriCheckWarnsAboutNonHttpIris() {
        QFETCH(QByteArray, iri);
        QFETCH(bool, warns);
        const rdf::URIRef term(view(iri));
        QCOMPARE(bytes(term.value()), iri); // kept as written
        QCOMPARE(rdf::URIRef::isValidUri(view(iri)), !warns);
        const QStringList expected = warns ? QStringList{"warning term this uri may not be valid, "
                                                         "it may break the code later"}
                                           : QStringList{};
        // By now both the constructor and isValidUri() have seen the IRI, and exactly one record
        // is expected, so the two together must log once. For a good IRI the list must be empty.
        QCOMPARE(loggedRecords, expected);
    }

    // RFC 3986 section 5.4.
    void relativeReferencesResolve_data() {
        QTest::addColumn<QByteArray>("reference");
        QTest::addColumn<QByteArray>("resolved");
        // In these rows a lone query replaces the old one, while a lone fragment or an empty
        // reference keeps it. Surplus ".." segments stop at the root: "../../../g" against /b/c/
        // gives /g. Dots are removed from the path alone, so "g?y/./x" is left as it is.
        const char *cases[][2] = {
            {"g:h", "g:h"},
            {"g", "http://a/b/c/g"},
            {"./g", "http://a/b/c/g"},
            {"g/", "http://a/b/c/g/"},
            {"/g", "http://a/g"},
            {"//g", "http://g"},
            {"?y", "http://a/b/c/d;p?y"},
            {"g?y", "http://a/b/c/g?y"},
            {"#s", "http://a/b/c/d;p?q#s"},
            {"g#s", "http://a/b/c/g#s"},
            {";x", "http://a/b/c/;x"},
            {"", "http://a/b/c/d;p?q"},
            {".", "http://a/b/c/"},
            {"./", "http://a/b/c/"},
            {"..", "http://a/b/"},
            {"../g", "http://a/b/g"},
            {"../..", "http://a/"},
            {"../../g", "http://a/g"},
            {"../../../g", "http://a/g"},
            {"/./g", "http://a/g"},
            {"/../g", "http://a/g"},
            {"g.", "http://a/b/c/g."},
            {"..g", "http://a/b/c/..g"},
            {"./../g", "http://a/b/g"},
            {"g/./h", "http://a/b/c/g/h"},
            {"g/../h", "http://a/b/c/h"},
            {"g;x=1/../y", "http://a/b/c/y"},
            {"g?y/./x", "http://a/b/c/g?y/./x"},
            {"g#s/../x", "http://a/b/c/g#s/../x"},
        };
        // The reference serves as the row name too, so a failure shows it directly.
        for (const auto &c : cases)
            QTest::newRow(c[0]) << QByteArray(c[0]) << QByteArray(c[1]);
    }
    void relativeReferencesResolve() {
        QFETCH(QByteArray, reference);
        QFETCH(QByteArray, resolved);
        // For "../g" the base path /b/c/d;p loses its last segment, the merged path is /b/c/../g,
        // and removing the dots leaves /b/g.
        QCOMPARE(bytes(rdf::resolveIri("http://a/b/c/d;p?q", view(reference))), resolved);
    }

    void podAddressesResolve() {
        const std::string card = "http://localhost:3000/patient/profile/card";
        QCOMPARE(rdf::resolveIri(card, "#me"), card + "#me");
        // Dropping "x.ttl" leaves /patient/solid-health/medical/, the two ".." climb to /patient/,
        // and the fragment is put back at the end.
        QCOMPARE(rdf::resolveIri("http://localhost:3000/patient/solid-health/medical/x.ttl",
                                 "../../profile/card#me"),
                 std::string("http://localhost:3000/patient/profile/card#me"));
        // The final slash matters: without it "patient" would be the last segment and would be
        // replaced by "a.ttl".
        QCOMPARE(rdf::resolveIri("http://localhost:3000/patient/", "a.ttl"),
                 std::string("http://localhost:3000/patient/a.ttl"));
        // With an empty base there is nothing to resolve against, and the reference comes back
        // unchanged.
        QCOMPARE(rdf::resolveIri("", "#me"), std::string("#me"));
        QVERIFY(rdf::isRelativeIri("#me"));
        // A colon before the first slash ends a scheme, so "a:b/c" is absolute. In "./a:b" the
        // slash comes first, which makes it a relative path.
        QVERIFY(rdf::isRelativeIri("a:b/c") == false);
        QVERIFY(rdf::isRelativeIri("./a:b"));
    }

    // An IRI that holds a character no Turtle IRI can hold is refused, since the
    // reader refuses that character escaped or not; "" stands for that here.
    void textsAreEscapedForTurtle_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("string");
        QTest::addColumn<QByteArray>("iri");
        QTest::newRow("plain") << QByteArray("abc") << QByteArray("abc") << QByteArray("abc");
        QTest::newRow("quote and backslash")
            << QByteArray("a\"b\\c") << QByteArray("a\\\"b\\\\c") << QByteArray();
        QTest::newRow("a lone backslash")
            << QByteArray("a\\b") << QByteArray("a\\\\b") << QByteArray();
        QTest::newRow("line breaks and tab")
            << QByteArray("a\nb\rc\td") << QByteArray("a\\nb\\rc\\td") << QByteArray();
        QTest::newRow("other controls")
            << QByteArray("\x01\x7f", 2) << QByteArray("\\u0001\\u007F") << QByteArray();
        // DEL is the one control in this table that an IRI may hold, though a string gets it as an
        // escape. The row above is refused because of U+0001.
        QTest::newRow("DEL in an IRI")
            << QByteArray("a\x7f") << QByteArray("a\\u007F") << QByteArray("a\x7f");
        // The length is given because the constructor would otherwise stop at the NUL and keep
        // just "a".
        QTest::newRow("NUL") << QByteArray("a\0b", 3) << QByteArray("a\\u0000b") << QByteArray();
        QTest::newRow("blank") << QByteArray("a b") << QByteArray("a b") << QByteArray();
        // These need no escape in a string, where they come out unchanged, but an IRI with one of
        // them is refused.
        for (const char c : {'<', '>', '{', '|', '}', '^', '`'}) {
            const QByteArray text = QByteArray("a") + c + "b";
            QTest::addRow("%c", c) << text << text << QByteArray();
        }
        // It is the blank that makes the IRI fail here; the next row, without it, is accepted.
        QTest::newRow("non-ASCII stays")
            << QByteArray("Müsli 🍵") << QByteArray("Müsli 🍵") << QByteArray();
        QTest::newRow("non-ASCII in an IRI")
            << QByteArray("Müsli🍵") << QByteArray("Müsli🍵") << QByteArray("Müsli🍵");
        QTest::newRow("hash, colon, at")
            << QByteArray("#:@") << QByteArray("#:@") << QByteArray("#:@");
    }
    void textsAreEscapedForTurtle() {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, string);
        QFETCH(QByteArray, iri);
        QCOMPARE(bytes(rdf::escapeString(view(text))), string);
        // An empty cell means refusal, so a row with an expected IRI has to return before the
        // check for the exception.
        if (!iri.isEmpty()) {
            QCOMPARE(bytes(rdf::checkedIri(view(text))), iri);
            return;
        }
        QVERIFY_THROWS_EXCEPTION(rdf::Error, rdf::checkedIri(view(text)));
    }

    // The escaper passes over several bytes at a time: every byte it escapes is
    // found wherever it stands, and the bytes next to them in value are not.
    void escapesAreFoundAtEveryOffset() {
        // The unescaped entries sit right beside escaped values: blank (0x20) after 0x1F, "~"
        // (0x7E) before DEL, and "!" (0x21) before the double quote (0x22). A comparison that is
        // off by one shows up on one of them.
        const std::pair<char, QByteArray> escapes[] = {
            {'\n', "\\n"},        {'\r', "\\r"},       {'\t', "\\t"},
            {'"', "\\\""},        {'\\', "\\\\"},     {'\0', "\\u0000"},
            {'\x1f', "\\u001F"},  {'\x7f', "\\u007F"}, {' ', " "},
            {'\x7e', "~"},          {'!', "!"}};
        // Offsets 0 to 19 put the byte at each position of an 8-byte or 16-byte block and on into
        // the next one.
        for (int at = 0; at < 20; ++at) {
            const QByteArray before(at, 'a');
            // The tail ends in two multi-byte characters, whose bytes are negative where char is
            // signed; they must not be taken for controls.
            const QByteArray after = QByteArray(12, 'b') + "\xc3\xa9\xe2\x80\x94";
            for (const auto &[c, escaped] : escapes) {
                const QByteArray text = before + c + after;
                QCOMPARE(bytes(rdf::escapeString(view(text))), before + escaped + after);
            }
        }
    }

    void refusedIriNamesItsCharacter_data() {
        QTest::addColumn<QByteArray>("iri");
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("<") << QByteArray("http://ex.org/diary#A<b")
                           << QByteArray(
                                  "an IRI holds \"<\" (U+003C), which no Turtle IRI can hold");
        // The IRI holds a real backslash followed by "u0041". It is refused as a backslash and not
        // decoded to "A".
        QTest::newRow("backslash")
            << QByteArray("http://ex.org/a\\u0041")
            << QByteArray("an IRI holds \"\\\" (U+005C), which no Turtle IRI can hold");
        // A character that cannot be shown in a message is named by its code point alone.
        QTest::newRow("line break")
            << QByteArray("http://ex.org/a\nb")
            << QByteArray("an IRI holds U+000A, which no Turtle IRI can hold");
    }
    void refusedIriNamesItsCharacter() {
        QFETCH(QByteArray, iri);
        QFETCH(QByteArray, message);
        // Makes sure that there is an exception at all. The try block below looks only at the
        // message and would pass silently if nothing were thrown.
        QVERIFY_THROWS_EXCEPTION(rdf::Error, rdf::checkedIri(view(iri)));
        try {
            (void)rdf::checkedIri(view(iri));
        } catch (const rdf::Error &e) {
            QCOMPARE(QByteArray(e.what()), message);
        }
    }

    // A name is valid only if it can stand after a prefix as it is, without escapes, and be read
    // back as the same text.
    void localNamesThatReadBackUnchanged_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("word") << QByteArray("BloodGlucose") << true;
        QTest::newRow("empty") << QByteArray("") << true;
        QTest::newRow("digits first") << QByteArray("20230501T1010") << true;
        QTest::newRow("inner dot") << QByteArray("v1.0") << true;
        // A final dot would be read as the end of the statement; a dot inside, as in the row
        // above, belongs to the name.
        QTest::newRow("final dot") << QByteArray("v1.") << false;
        QTest::newRow("colon") << QByteArray("a:b") << true;
        QTest::newRow("percent") << QByteArray("a%20b") << true;
        QTest::newRow("bad percent") << QByteArray("a%2") << false;
        QTest::newRow("parentheses") << QByteArray("Porridge(oats)") << false;
        QTest::newRow("blank") << QByteArray("a b") << false;
        QTest::newRow("slash") << QByteArray("a/b") << false;
        QTest::newRow("hyphen first") << QByteArray("-a") << false;
        QTest::newRow("non-ASCII letters") << QByteArray("Müsli") << true;
        // Turtle would accept this text but read it as "a(b", which is not what was written.
        QTest::newRow("backslash escape") << QByteArray("a\\(b") << false;
        QTest::newRow("invalid UTF-8") << QByteArray("a\xff") << false;
    }
    void localNamesThatReadBackUnchanged() {
        QFETCH(QByteArray, text);
        QFETCH(bool, valid);
        QCOMPARE(rdf::isLocalName(view(text)), valid);
    }
};

// Supplies a main() that creates no application object, as nothing here needs an event loop. The
// moc output is included below because the Q_OBJECT class is defined in this source file.
QTEST_APPLESS_MAIN(TestRdfTerms)
#include "test_rdf_terms.moc"
