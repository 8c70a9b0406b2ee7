#include "rdf_test.h"

#include "parser/grammar.h"
#include "parser/grammar_parser.h"
#include "parser/reader_state.h"

#include <tao/pegtl/contrib/analyze.hpp>

#include <QStringList>

namespace {

// Goes in as the third argument of parseTurtle(). Without it the first blank node or collection
// ends the parse with an error.
const rdf::ParseOptions skipBlankNodes{.skipBlankNodeStatements = true};

// Turns a graph into a list of texts in the order of triples(), so two graphs compare equal only
// if their triples also come in the same order, and a mismatch is printed readably.
QStringList tripleList(const rdf::Graph &graph) {
    QStringList list;
    for (const rdf::Triple &triple : graph.triples())
        list << QString::fromUtf8(bytes(triple.toString()));
    return list;
}

} // namespace

// Turtle texts that the graph reads, and those it refuses with a message and a
// position. The grammar follows RDF 1.1 Turtle.
class TestTurtleGrammar : public QObject {
    Q_OBJECT
private slots:
    // analyze() walks the rules from start and counts those that could repeat or recurse without
    // consuming input, which would hang the parser. It looks at the grammar itself, so it finds
    // such a rule even if no text below reaches it.
    void grammarHasNoRulesThatCouldLoop() {
        QCOMPARE(tao::pegtl::analyze<rdf::turtle::start>(-1), std::size_t(0));
    }

    void validTurtleParses_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("triples");
        const QByteArray ex = "@prefix ex: <http://ex.org/> .\n";
        QTest::newRow("empty text") << QByteArray("") << 0;
        QTest::newRow("white space only") << QByteArray(" \n\t\r\n") << 0;
        QTest::newRow("comment without line feed") << QByteArray("# c") << 0;
        QTest::newRow("comment with line feed") << QByteArray("# c\n") << 0;
        QTest::newRow("prefixes only") << ex << 0;
        QTest::newRow("object and predicate lists") << ex + "ex:s ex:p 1, 2 ; ex:q 3 ." << 3;
        // Semicolons may be repeated and may stand right before the dot; they add no triples.
        QTest::newRow("trailing semicolons") << ex + "ex:s ex:p ex:o ; ; ." << 1;
        QTest::newRow("a and the empty prefix")
            << QByteArray("@prefix : <http://ex.org/> .\n:s a :Person .") << 1;
        // Tokens need no blanks where a delimiter parts them: the closing ">" and the dot end the
        // directive, and a quote or "<" ends the name before it.
        QTest::newRow("no blanks between tokens")
            << QByteArray("@prefix ex:<http://ex.org/>.ex:s ex:p\"x\",'y';ex:q<z>.") << 3;
        // "#" begins a comment only between tokens. In "a#b" and <c#d> it is part of the text, so
        // two objects remain.
        QTest::newRow("comments anywhere")
            << ex + "ex:s # subject\n ex:p # verb\n \"a#b\" # object\n , <c#d> # more\n . # end"
            << 2;
        QTest::newRow("long strings")
            << ex + "ex:s ex:p \"\"\"two\nlines \"quoted\" \"\"\" , '''it's ''ok'' ''' ." << 2;
        QTest::newRow("escapes")
            << ex + "ex:s ex:p \"\\t\\b\\n\\r\\f\\\"\\'\\\\ \\u00e9 \\U0001F375\" ." << 1;
        // A dot belongs to a number only if digits or an exponent follow: "1.E-2" is one number,
        // but "12." is the integer 12 and the dot that ends the statement. That makes seven
        // objects and a complete statement.
        QTest::newRow("numbers") << ex + "ex:s ex:p 1, -2, +3.5, .5, 1e3, 1.E-2, 12. " << 7;
        QTest::newRow("booleans and tags")
            << ex + "ex:s ex:p true, false, \"x\"@en-AU, \"5\"^^ex:t, \"6\"^^<http://t> ." << 5;
        // A dot or a colon inside a local name is part of it, and so are %20 and the escaped
        // parentheses, which gives six separate objects.
        QTest::newRow("escaped local names")
            << ex + "ex:s ex:p ex:a\\(b\\), ex:a%20b, ex:a.b, ex:_1, ex:1, ex:a:b ." << 6;
        QTest::newRow("bare prefix name") << ex + "ex: ex:p ex: ." << 1;
        QTest::newRow("non-ASCII names")
            << QByteArray("@prefix é: <http://ex.org/> .\né:Müsli é:ä é:日本 .") << 1;
        QTest::newRow("SPARQL directives")
            << QByteArray("PREFIX ex: <http://ex.org/>\nbase <http://b/>\nex:s ex:p <o> .") << 1;
        // The prefix IRI is itself relative, so the base has to be in force by the time the prefix
        // is declared.
        QTest::newRow("base then prefix")
            << QByteArray("@base <http://b/> .\n@prefix ex: <x#> .\n<s> ex:p <o> .") << 1;
        QTest::newRow("IRI escapes")
            << QByteArray("<http://a/\\u00e9> <http://p> <#\\U0001F375> .") << 1;
        // The same characters that are refused when an escape brings them into an IRI are fine in
        // a string, even NUL.
        QTest::newRow("escapes of what an IRI may not hold, in a string")
            << QByteArray("<a> <b> \"\\u0020\\u003C\\u0000\\U00000060\" .") << 1;
        QTest::newRow("IRI escapes of tilde and DEL")
            << QByteArray("<a> <b> <x\\u007E\\u007F> .") << 1;
        QTest::newRow("CRLF line ends") << ex + "ex:s ex:p 1 ;\r\n  ex:q 2 .\r\n" << 2;
        // The 17 counts the bytes with the NUL among them; without it the text would end after the
        // "a" and the string would be unterminated.
        QTest::newRow("NUL inside a string") << ex + QByteArray("ex:s ex:p \"a\0b\" .", 17) << 1;
    }
    void validTurtleParses() {
        QFETCH(QByteArray, text);
        QFETCH(int, triples);
        rdf::Graph graph;
        const ParseOutcome outcome = parseOutcome(graph, view(text));
        // An empty message stands for success. It is compared before the count, so a failing row
        // shows the parser's complaint and not just a wrong number.
        QCOMPARE(outcome.message, QByteArray());
        QCOMPARE(int(graph.triples().size()), triples);
    }

    // The position is where the missing thing was expected or where the bad character stands. An
    // unterminated string or IRI is the exception: it is reported at its opening delimiter, as the
    // end of the text would say little.
    void malformedTurtleFailsWithPosition_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        const QByteArray ex = "@prefix ex: <http://ex.org/> .\n";
        // A text that does not begin a statement or a directive is treated as left-over input
        // after zero statements, hence this message at its first character.
        QTest::newRow("not a statement")
            << QByteArray("hello .") << QByteArray("end of input expected") << 1 << 1;
        // "ex:s ex:p ex:o" has 14 characters, so the dot is missed at column 15.
        QTest::newRow("missing dot")
            << ex + "ex:s ex:p ex:o" << QByteArray("expected \".\" at the end of the statement")
            << 2 << 15;
        QTest::newRow("missing object")
            << ex + "ex:s ex:p ." << QByteArray("expected an object") << 2 << 11;
        QTest::newRow("object after comma")
            << ex + "ex:s ex:p 1, ." << QByteArray("expected an object") << 2 << 14;
        QTest::newRow("missing predicate")
            << ex + "ex:s ." << QByteArray("expected a predicate") << 2 << 6;
        // White space and the line break are skipped before the dot is looked for, so the position
        // is the start of the next line and not the end of the directive.
        QTest::newRow("directive without dot")
            << QByteArray("@prefix ex: <http://ex.org/>\nex:s ex:p 1 .")
            << QByteArray("expected \".\" at the end of the directive") << 2 << 1;
        QTest::newRow("prefix without colon")
            << QByteArray("@prefix ex <http://ex.org/> .")
            << QByteArray("expected a prefix name ending in \":\"") << 1 << 9;
        QTest::newRow("base without IRI")
            << QByteArray("@base ex: .") << QByteArray("expected an IRI in angle brackets") << 1
            << 7;
        QTest::newRow("unterminated string")
            << ex + "ex:s ex:p \"abc" << QByteArray("unterminated string") << 2 << 11;
        QTest::newRow("unterminated long string")
            << ex + "ex:s ex:p \"\"\"abc\n\ndef" << QByteArray("unterminated string") << 2 << 11;
        // The quote is at column 11, "ab" takes 12 and 13, and the break itself is at 14. A long
        // string may hold the same break.
        QTest::newRow("line break in a string")
            << ex + "ex:s ex:p \"ab\ncd\" ." << QByteArray("line break in a single-line string")
            << 2 << 14;
        QTest::newRow("bad escape")
            << ex + "ex:s ex:p \"a\\qb\" ." << QByteArray("invalid escape sequence") << 2 << 13;
        QTest::newRow("short unicode escape")
            << ex + "ex:s ex:p \"\\u12\" ." << QByteArray("invalid escape sequence") << 2 << 12;
        // U+D800 is half of a surrogate pair and not a character by itself, so the escape is well
        // formed but its value is refused.
        QTest::newRow("surrogate escape")
            << ex + "ex:s ex:p \"x\\uD800\" ."
            << QByteArray("escape sequence of an invalid code point") << 2 << 13;
        QTest::newRow("escape above U+10FFFF")
            << QByteArray("<a> <b> <\\U00110000> .")
            << QByteArray("escape sequence of an invalid code point") << 1 << 10;
        // An escape may not bring in what the IRI itself may not hold.
        for (const auto &[name, escape] :
             {std::pair{"blank", "\\u0020"}, std::pair{"line feed", "\\u000A"},
              std::pair{"NUL", "\\u0000"}, std::pair{"<", "\\u003C"}, std::pair{">", "\\u003e"},
              std::pair{"double quote", "\\u0022"}, std::pair{"{", "\\u007B"},
              std::pair{"}", "\\u007D"}, std::pair{"|", "\\u007C"}, std::pair{"^", "\\u005E"},
              std::pair{"backquote", "\\U00000060"}, std::pair{"backslash", "\\u005C"}})
            QTest::addRow("escaped %s in an IRI", name)
                << "<a> <b> <http://x/" + QByteArray(escape) + "y> ."
                << QByteArray("escape sequence of a character not allowed in an IRI") << 1 << 19;
        QTest::newRow("blank in an IRI")
            << QByteArray("<http://a b> <p> <o> .") << QByteArray("character not allowed in an IRI")
            << 1 << 10;
        QTest::newRow("unterminated IRI")
            << QByteArray("<a> <b> <http://x") << QByteArray("unterminated IRI") << 1 << 9;
        // Two quotes do not close a string that was opened with three; they are read as text, and
        // the string runs to the end.
        QTest::newRow("three single quotes unclosed")
            << ex + "ex:s ex:p '''abc'' ." << QByteArray("unterminated string") << 2 << 11;
        QTest::newRow("blank node subject")
            << ex + "_:b ex:p 1 ." << QByteArray("blank nodes are not supported") << 2 << 1;
        QTest::newRow("anonymous node")
            << ex + "ex:s ex:p [ ] ." << QByteArray("blank nodes are not supported") << 2 << 11;
        QTest::newRow("property list") << ex + "ex:s ex:p [ ex:q 1 ] ."
                                       << QByteArray("blank nodes are not supported") << 2 << 11;
        QTest::newRow("collection")
            << ex + "ex:s ex:p ( 1 2 ) ." << QByteArray("collections are not supported") << 2 << 11;
        QTest::newRow("undeclared prefix")
            << QByteArray("ex:s ex:p ex:o .")
            << QByteArray("Namespace ex is used but not defined. (caused by ex:s)") << 1 << 1;
        // @base does not declare the empty prefix, so ":me" is refused in spite of the base.
        QTest::newRow("undeclared empty prefix")
            << QByteArray("@base <http://b/> .\n<s> <p> :me .")
            << QByteArray("Base is not defined yet. (caused by :me)") << 2 << 9;
        QTest::newRow("language tag")
            << ex + "ex:s ex:p \"x\"@ ." << QByteArray("expected a language tag after \"@\"") << 2
            << 15;
        QTest::newRow("datatype") << ex + "ex:s ex:p \"x\"^^ ."
                                  << QByteArray("expected a datatype IRI after \"^^\"") << 2 << 16;
        // Each of the three letters takes two bytes but one column. The "é" is at column 15;
        // counted in bytes it would be 18. The first statement is complete, yet the graph must
        // still end up empty.
        QTest::newRow("column counts characters")
            << QByteArray("<ä> <ö> <ü> . é") << QByteArray("end of input expected") << 1 << 15;
        // 0xC3 announces a second byte, but the closing quote follows. The position is that of the
        // broken sequence, after "caf".
        QTest::newRow("invalid UTF-8")
            << ex + "ex:s ex:p \"caf\xc3\" ." << QByteArray("invalid UTF-8") << 2 << 15;
        // These two bytes would decode to "/", which has a one-byte form. UTF-8 forbids the longer
        // one.
        QTest::newRow("overlong UTF-8")
            << QByteArray("<a> <b> \"\xc0\xaf\" .") << QByteArray("invalid UTF-8") << 1 << 10;
        // The three bytes would decode to the surrogate U+D800, which UTF-8 does not allow either.
        QTest::newRow("UTF-8 surrogate")
            << QByteArray("<a> <b> \"\xed\xa0\x80\" .") << QByteArray("invalid UTF-8") << 1 << 10;
        // The length of 14 takes in the NUL after the dot. It must be seen as stray input and not
        // as the end of the text.
        QTest::newRow("NUL outside a string")
            << QByteArray("<a> <b> <c> .\0", 14) << QByteArray("end of input expected") << 1 << 14;
        QTest::newRow("NUL in an IRI") << QByteArray("<a\0> <b> <c> .", 14)
                                       << QByteArray("character not allowed in an IRI") << 1 << 3;
        // "@prefix" counts as a keyword only if no further letter follows; otherwise this would
        // fail later, inside the directive.
        QTest::newRow("keyword running into a name")
            << QByteArray("@prefixes: <x> .") << QByteArray("end of input expected") << 1 << 1;
    }
    void malformedTurtleFailsWithPosition() {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, message);
        QFETCH(int, line);
        QFETCH(int, column);
        rdf::Graph graph;
        const ParseOutcome outcome = parseOutcome(graph, view(text));
        QCOMPARE(outcome.message, message);
        QCOMPARE(outcome.line, line);
        QCOMPARE(outcome.column, column);
        // Holds for each row, so statements read before the error are not left behind in the
        // graph.
        QVERIFY(graph.triples().empty());
    }

    // Strings are passed over several bytes at a time: a byte that ends the run
    // (quote, backslash, line break) is found wherever it stands in a long string.
    void stringEndsAreFoundAtEveryOffset() {
        // The run before the tested byte grows from 0 to 19 characters, so the byte falls on each
        // position of an 8-byte or 16-byte block and past it.
        for (int at = 0; at < 20; ++at) {
            const QByteArray before(at, 'x');
            const QByteArray after(20, 'y');
            for (const char quote : {'"', '\''}) {
                const QByteArray q(1, quote);
                // Gives the object's value if the text reads as one triple, and otherwise the
                // message and the column, so that one comparison can check either outcome. Each
                // call has its own graph, so no triples carry over.
                const auto value = [](const QByteArray &text) {
                    rdf::Graph graph;
                    const ParseOutcome outcome = parseOutcome(graph, view(text));
                    return outcome.message.isEmpty() && graph.triples().size() == 1
                               ? bytes(graph.triples()[0].obj.value())
                               : outcome.message + " " + QByteArray::number(outcome.column);
                };
                // The opening quote is at column 9, so the string's text starts at column 10 and a
                // byte after "at" characters stands at column 10 + at.
                const QByteArray start = "<a> <b> " + q;
                QCOMPARE(value(start + before + q + " ."), before);
                // Checks that the escape is decoded and that the run goes on after it: the 20
                // characters behind the tab must arrive complete.
                QCOMPARE(value(start + before + "\\t" + after + q + " ."), before + '\t' + after);
                QCOMPARE(value(start + before + "\\q" + after + q + " ."),
                         "invalid escape sequence " + QByteArray::number(10 + at));
                for (const char lineBreak : {'\n', '\r'}) {
                    QCOMPARE(value(start + before + lineBreak + after + q + " ."),
                             "line break in a single-line string " + QByteArray::number(10 + at));
                    const QByteArray longQuote = q + q + q;
                    // In a long string the break is ordinary text and is kept as written; a lone
                    // carriage return does not become a line feed.
                    QCOMPARE(value("<a> <b> " + longQuote + before + lineBreak + after + longQuote +
                                   " ."),
                             before + lineBreak + after);
                }
                // One or two quotes inside a long string are text.
                QCOMPARE(value("<a> <b> " + q + q + q + before + q + after + q + q + after + q + q +
                               q + " ."),
                         before + q + after + q + q + after);
            }
        }
    }

    // what() puts the position in front of the message, while message(), line() and column() give
    // the parts separately.
    void parseErrorTextNamesThePosition() {
        rdf::Graph graph;
        try {
            graph.parseTurtle("<a> <b> .");
            QFAIL("no error");
        } catch (const rdf::ParseError &e) {
            QCOMPARE(QByteArray(e.what()), QByteArray("line 1, column 9: expected an object"));
        }
    }

    // Each text is refused by default at its first blank node or collection; with
    // the option it reads as the same text without the statements that have a
    // blank node or a collection as subject or object.
    void blankNodeStatementsAreLeftOutOnRequest_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("kept");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        QTest::addColumn<QByteArray>("refusal");
        const QByteArray ex = "@prefix ex: <http://ex.org/> .\n";
        const QByteArray blankNodes("blank nodes are not supported");
        const QByteArray collections("collections are not supported");
        // The list ( 1 ex:a "x" ) is dropped and 2 stays. ex:q has no other object, so the whole
        // predicate goes, while ex:r is kept.
        QTest::newRow("collection as object")
            << ex + "ex:s ex:p ( 1 ex:a \"x\" ), 2 ; ex:q () ; ex:r 3 ."
            << ex + "ex:s ex:p 2 ; ex:r 3 ." << 2 << 11 << collections;
        QTest::newRow("collection as subject")
            << ex + "( ex:a ex:b ) ex:p 1 ; ex:q ex:o .\nex:s ex:p 2 ." << ex + "ex:s ex:p 2 ." << 2
            << 1 << collections;
        // The outermost bracket decides the default message: "(" comes first, so the text is
        // refused for a collection although it holds property lists too.
        QTest::newRow("collections and property lists inside each other")
            << ex + "ex:s ex:p ( ( 1 ) [ ex:q ( 2 [ ex:r 3 ] ) ; ex:v ex:o ] ), 4 ;\n"
                    "  ex:t [ ex:u ( ) ; ex:w ( [] ) ], 5 .\nex:o ex:p ( ex:s ) , 6 ."
            << ex + "ex:s ex:p 4 ; ex:t 5 .\nex:o ex:p 6 ." << 2 << 11 << collections;
        QTest::newRow("collection after a property list")
            << ex + "ex:s ex:p [ ex:q 1 ] ; ex:r ( 2 ) ; ex:t 3 ." << ex + "ex:s ex:t 3 ." << 2
            << 11 << blankNodes;
        QTest::newRow("labelled subject") << ex + "_:b ex:p 1 ; ex:q ex:o .\nex:s ex:p 2 ."
                                          << ex + "ex:s ex:p 2 ." << 2 << 1 << blankNodes;
        QTest::newRow("labelled object")
            << ex + "ex:s ex:p 1, _:b1, 2 ; ex:q _:b1 ; ex:r 3 ."
            << ex + "ex:s ex:p 1, 2 ; ex:r 3 ." << 2 << 14 << blankNodes;
        // The dot inside "b31_b26.n3-0" is part of the label, and the one after the blank ends the
        // statement. A label may also begin with a digit, as "_:0.a" does.
        QTest::newRow("label with dots, dashes and digits")
            << ex + "ex:s ex:p _:b31_b26.n3-0 . _:0.a ex:p 1 . ex:s ex:q 2 ."
            << ex + "ex:s ex:q 2 ." << 2 << 11 << blankNodes;
        QTest::newRow("empty brackets as object")
            << ex + "ex:s ex:p [], 1 ; ex:q [ ] ." << ex + "ex:s ex:p 1 ." << 2 << 11 << blankNodes;
        QTest::newRow("empty brackets as subject")
            << ex + "[] ex:p 1 .\nex:s ex:p 2 ." << ex + "ex:s ex:p 2 ." << 2 << 1 << blankNodes;
        QTest::newRow("property list as object")
            << ex + "ex:s ex:p [ ex:q 1 ; ex:r ex:o ], 2 ; ex:t 3 ."
            << ex + "ex:s ex:p 2 ; ex:t 3 ." << 2 << 11 << blankNodes;
        QTest::newRow("nested property lists")
            << ex + "ex:s ex:p [ ex:q [ ex:r [], [ ex:u 1 ] ; ex:v 2 ], 3 ; ex:w 4 ], 5 ;\n"
                    "  ex:x [ ex:y [ ex:z 6 ] ] ; ex:t 7 .\nex:o ex:p 8 ."
            << ex + "ex:s ex:p 5 ; ex:t 7 .\nex:o ex:p 8 ." << 2 << 11 << blankNodes;
        QTest::newRow("property list as subject")
            << ex + "[ ex:q [ ex:r 1 ] ] ex:p 2 ; ex:q 3 .\nex:s ex:p 4 ." << ex + "ex:s ex:p 4 ."
            << 2 << 1 << blankNodes;
        // A property list with content is a statement by itself and needs no predicate after it.
        // The kept text writes both remaining triples as one statement, which gives the same list.
        QTest::newRow("property list alone") << ex + "ex:s ex:p 1 .\n[ ex:q 2 ] .\nex:s ex:p 3 ."
                                             << ex + "ex:s ex:p 1, 3 ." << 3 << 1 << blankNodes;
        QTest::newRow("only blank nodes")
            << ex + "_:a ex:p _:b . [] ex:q [ ex:r 1 ] ." << ex << 2 << 1 << blankNodes;
        // Leaving out a statement must not skip the directives after it, or "o:s" would have an
        // undeclared prefix.
        QTest::newRow("prefixes after a blank node stay")
            << ex + "_:a ex:p 1 .\n@prefix o: <http://o/> .\no:s ex:p 2 ."
            << ex + "@prefix o: <http://o/> .\no:s ex:p 2 ." << 2 << 1 << blankNodes;
    }
    void blankNodeStatementsAreLeftOutOnRequest() {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, kept);
        QFETCH(int, line);
        QFETCH(int, column);
        QFETCH(QByteArray, refusal);
        rdf::Graph refused;
        const ParseOutcome outcome = parseOutcome(refused, view(text));
        QCOMPARE(outcome.message, refusal);
        QCOMPARE(outcome.line, line);
        QCOMPARE(outcome.column, column);
        // ctx() is checked too: ex: was declared before the error, but a failed parse must not
        // leave its prefixes in the graph.
        QVERIFY(refused.triples().empty() && refused.ctx().empty());

        rdf::Graph graph;
        graph.parseTurtle(view(text), "http://ex.org/doc", skipBlankNodes);
        rdf::Graph expected;
        // Uses the same base as the parse above, so relative IRIs cannot make the two graphs
        // differ. The kept text is read without the option, which also proves that it holds no
        // blank nodes.
        expected.parseTurtle(view(kept), "http://ex.org/doc");
        QCOMPARE(tripleList(graph), tripleList(expected));
        QCOMPARE(graph.ctx(), expected.ctx());
    }

    // The option changes what is done with blank nodes and collections, not what counts as Turtle:
    // an error inside or after one is still reported where it stands.
    void blankNodeOptionStillRefuses_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        const QByteArray ex = "@prefix ex: <http://ex.org/> .\n";
        QTest::newRow("unclosed collection")
            << ex + "ex:s ex:p ( 1 ." << QByteArray("expected \")\" at the end of the collection")
            << 2 << 15;
        QTest::newRow("collection as predicate")
            << ex + "ex:s ( ex:p ) 1 ." << QByteArray("expected a predicate") << 2 << 6;
        // Unlike a property list, a collection is no statement by itself. The predicate is missed
        // at the dot, column 7.
        QTest::newRow("collection alone as statement")
            << ex + "( 1 ) ." << QByteArray("expected a predicate") << 2 << 7;
        QTest::newRow("unclosed property list")
            << ex + "ex:s ex:p [ ex:q 1 ."
            << QByteArray("expected \"]\" at the end of the property list") << 2 << 20;
        // Empty brackets have no content that could make a statement, so a predicate has to
        // follow, whereas "[ ex:q 2 ] ." would do.
        QTest::newRow("empty property list as statement")
            << ex + "[] ." << QByteArray("expected a predicate") << 2 << 4;
        // A label cannot begin with a hyphen, so this is no subject at all, and the text counts as
        // left-over input.
        QTest::newRow("bad label")
            << ex + "_:-b ex:p 1 ." << QByteArray("end of input expected") << 2 << 1;
        QTest::newRow("blank node as predicate")
            << ex + "ex:s _:p 1 ." << QByteArray("expected a predicate") << 2 << 6;
        // Names are looked up even in a statement that will be left out, so the missing
        // declaration is reported at ex:p, column 5.
        QTest::newRow("undeclared prefix in a left-out statement")
            << QByteArray("_:b ex:p 1 .")
            << QByteArray("Namespace ex is used but not defined. (caused by ex:p)") << 1 << 5;
        QTest::newRow("syntax error after a blank node")
            << ex + "_:b ex:p 1 .\nex:s ex:p ." << QByteArray("expected an object") << 3 << 11;
    }
    void blankNodeOptionStillRefuses() {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, message);
        QFETCH(int, line);
        QFETCH(int, column);
        rdf::Graph graph;
        try {
            graph.parseTurtle(view(text), {}, skipBlankNodes);
            QFAIL("no error");
        } catch (const rdf::ParseError &e) {
            QCOMPARE(bytes(e.message()), message);
            QCOMPARE(int(e.line()), line);
            QCOMPARE(int(e.column()), column);
        }
        // The graph stays empty with the option as well, even in the last row, where the first
        // line was read before the error.
        QVERIFY(graph.triples().empty() && graph.ctx().empty());
    }

    // What a line-by-line reader is left with: "~" marks each byte that turns
    // into a blank.
    void blankOutLeavesWhatTheGraphKeeps_data() {
        // The text keeps its length and its line feeds, so a position in the result is the same
        // position in the source. Separators and the closing dot stay, as does the predicate of an
        // object that is blanked.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("left");
        QTest::newRow("property list as object") << QByteArray("<s> <p> [ <q> \"x\" ], \"y\" .")
                                                 << QByteArray("<s> <p> ~~~~~~~~~~~, \"y\" .");
        QTest::newRow("nested, over lines")
            << QByteArray("<s> <p> [\n <q> [ <r> 1 ] ;\n <t> ( 2 ) ] ;\n <u> 3 .")
            << QByteArray("<s> <p> ~\n~~~~~~~~~~~~~~~~\n~~~~~~~~~~~~ ;\n <u> 3 .");
        QTest::newRow("collection as object") << QByteArray("<s> <p> ( 1 2 ) ; <q> \"z\" .")
                                              << QByteArray("<s> <p> ~~~~~~~ ; <q> \"z\" .");
        QTest::newRow("labelled blank node as object")
            << QByteArray("<s> <p> _:a, \"y\" .") << QByteArray("<s> <p> ~~~, \"y\" .");
        // With a blank node as subject nothing of the statement is kept, so the blanks run from
        // the label through the last object, over the line break, and stop before the dot.
        QTest::newRow("labelled blank node as subject")
            << QByteArray("_:b <p> \"x\" ;\n <q> 1 .\n<s> <p> \"y\" .")
            << QByteArray("~~~~~~~~~~~~~\n~~~~~~ .\n<s> <p> \"y\" .");
        QTest::newRow("empty brackets as subject")
            << QByteArray("[] <p> \"x\" .") << QByteArray("~~~~~~~~~~ .");
        QTest::newRow("property list as subject")
            << QByteArray("[ <q> 1 ] <p> 2 .") << QByteArray("~~~~~~~~~~~~~~~ .");
        QTest::newRow("collection as subject")
            << QByteArray("( 1 ) <p> 2 .\n<s> <p> 3 .") << QByteArray("~~~~~~~~~~~ .\n<s> <p> 3 .");
        // The bracketed part has 11 characters but 12 bytes, as "é" takes two. One blank is
        // written for each byte.
        QTest::newRow("non-ASCII inside")
            << QByteArray("<s> <p> [ <q> \"é\" ] .") << QByteArray("<s> <p> ~~~~~~~~~~~~ .");
        // Brackets in strings, IRIs and comments are text. A plain search for brackets would
        // damage this line, so it must come back unchanged.
        QTest::newRow("brackets in strings and IRIs stay")
            << QByteArray("<s> <p> \"[ not ( a list ]\", <x(y)> . # [ ( ")
            << QByteArray("<s> <p> \"[ not ( a list ]\", <x(y)> . # [ ( ");
    }
    void blankOutLeavesWhatTheGraphKeeps() {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, left);
        // replace() works in place, so it is given a copy. A row cannot contain a real "~", since
        // it would turn into a blank as well.
        QCOMPARE(bytes(rdf::blankOutBlankNodes(view(text))), QByteArray(left).replace('~', ' '));
    }

    // The text has to parse before anything is blanked; an unclosed bracket gives the parser's
    // usual error and no half-blanked text.
    void blankOutRefusesWhatIsNotTurtle() {
        try {
            (void)rdf::blankOutBlankNodes("<s> <p> [ <q> 1 .");
            QFAIL("no error");
        } catch (const rdf::ParseError &e) {
            QCOMPARE(bytes(e.message()),
                     QByteArray("expected \"]\" at the end of the property list"));
        }
    }

    // The grammar itself reads blank nodes and collections; the graph refuses them.
    void grammarAloneReadsBlankNodesAndCollections() {
        // checkSyntax() reports an error by throwing, so a plain call that returns is the check.
        rdf::turtle::checkSyntax("_:a <p> [ <q> ( 1 [] ( ) ) ] .");
        rdf::turtle::checkSyntax("[ <p> 1 ] .");
        QVERIFY_THROWS_EXCEPTION(rdf::ParseError, rdf::turtle::checkSyntax("<s> <p> ( 1 ."));
    }

    void deepNestingFailsWithoutExhaustingTheStack_data() {
        QTest::addColumn<QByteArray>("open");
        QTest::newRow("collections") << QByteArray("(");
        QTest::newRow("property lists") << QByteArray("[ <p> ");
        QTest::newRow("both in turn") << QByteArray("( [ <p> ");
    }
    void deepNestingFailsWithoutExhaustingTheStack() {
        QFETCH(QByteArray, open);
        // A parser that recurses once for each bracket would need 200000 levels or more here, so a
        // limit has to stop it long before the text ends.
        const QByteArray text = "<s> <p> " + open.repeated(200000);
        QVERIFY_THROWS_EXCEPTION(rdf::ParseError, rdf::turtle::checkSyntax(view(text)));
        rdf::Graph graph;
        const ParseOutcome outcome = parseOutcome(graph, view(text));
        QVERIFY(!outcome.message.isEmpty());
        QCOMPARE(outcome.line, 1);
        // By default the first bracket is refused as unsupported, right after the eight bytes of
        // "<s> <p> ", and the depth does not come into it.
        QCOMPARE(outcome.column, 9);

        // Reading blank nodes, the parser stops at the first bracket too deep.
        try {
            graph.parseTurtle(view(text), {}, skipBlankNodes);
            QFAIL("no error");
        } catch (const rdf::ParseError &e) {
            const std::size_t depth = rdf::turtle::ReaderState::maxNestingDepth;
            // Brackets in one copy of the pattern: one for the first two rows, two for "( [ <p> ".
            const std::size_t bracket = open.count('(') + open.count('[');
            QCOMPARE(bytes(e.message()),
                     QByteArray("blank nodes or collections nested too deeply"));
            // Cuts the text just before the first bracket that is too deep. With a limit of 100,
            // for example, 50 copies of "( [ <p> " hold 100 brackets, so the next is at column 8 +
            // 50 * 8 + 1 = 409. For that row the limit has to be even, or the division would lose
            // a bracket.
            const QByteArray before = text.left(8 + open.size() * qsizetype(depth / bracket));
            QCOMPARE(e.column(), std::size_t(before.size()) + 1);
        }
    }

    void deepestNestingIsRead_data() {
        QTest::addColumn<QByteArray>("open");
        QTest::addColumn<QByteArray>("close");
        QTest::newRow("property lists") << QByteArray("[ <p> ") << QByteArray("] ");
        QTest::newRow("collections") << QByteArray("( <a> ") << QByteArray(") ");
    }
    // Together with the test above this pins the limit from both sides: exactly maxNestingDepth
    // levels are read, and one more is refused.
    void deepestNestingIsRead() {
        QFETCH(QByteArray, open);
        QFETCH(QByteArray, close);
        const int depth = int(rdf::turtle::ReaderState::maxNestingDepth);
        // The second object comes after all the closing brackets, so it is read only if the parser
        // has found its way back to the outermost object list.
        const QByteArray text =
            "<s> <p> " + open.repeated(depth) + "<o> " + close.repeated(depth) + ", <o2> .";
        rdf::Graph graph;
        graph.parseTurtle(view(text), {}, skipBlankNodes);
        // The nested object is left out and <o2> remains. The IRIs stay relative because the base
        // is empty.
        QCOMPARE(tripleList(graph), QStringList{"Triple<sub: s, pre: p, obj: URIRef(o2)>"});
    }
};

// Also a main() without an application object; each of the two sources defines its own, so they
// have to be built as separate programs.
QTEST_APPLESS_MAIN(TestTurtleGrammar)
#include "test_turtle_grammar.moc"
