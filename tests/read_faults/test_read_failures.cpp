// What a failed read tells the patient, without a pod: the reason of each
// kind of failure, the error card and its "Try again", the summary of a parse
// error of decrypted text, and the clinic update applied last on this device.
#include "utils/read_failure.h"
#include "widgets/err_card.h"

#include <models/common/consent_document.h>
#include <models/common/pod_error.h>
#include <models/main/secure_key.h>
#include <models/rdf/readers.h>
#include <models/rdf/turtle_access.h>

#include <rdf_graph/error.h>
#include <rdf_graph/graph.h>

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

using namespace plovar;

// QTest::addColumn and QFETCH move their values through Qt's metatype system, so the exception
// pointer has to be known there before a data table can hold it.
Q_DECLARE_METATYPE(std::exception_ptr)

class TestReadFailures : public QObject {
    Q_OBJECT

private slots:
    // Test mode points QStandardPaths at separate test folders, so a run leaves the user's own
    // settings and data alone.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Each row holds a failure, the full sentence expected for it and two flags. Of these rows
    // only 401 counts as a refused login and only 404 as not found; 403 is neither, although it is
    // a refusal too.
    void eachFailureGivesItsReason_data() {
        QTest::addColumn<std::exception_ptr>("failure");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("loginRefused");
        QTest::addColumn<bool>("notFound");
        // The message "x" appears in none of the expected sentences, so a reason for a status has
        // to be built from the number alone.
        const auto read = [](int status) {
            return std::make_exception_ptr(models::ReadError(QStringLiteral("x"), status));
        };
        // This message already ends in a full stop and the next row's does not. Both reasons must
        // end in exactly one.
        QTest::newRow("no answer")
            << std::make_exception_ptr(
                   models::TransportError(QStringLiteral("localhost did not answer within 30 s.")))
            << "The pod could not be reached: localhost did not answer within 30 s." << false
            << false;
        QTest::newRow("no connection")
            << std::make_exception_ptr(models::TransportError(QStringLiteral("Connection refused")))
            << "The pod could not be reached: Connection refused." << false << false;
        QTest::newRow("500") << read(500)
                             << "The pod had a problem and could not answer (status 500)." << false
                             << false;
        QTest::newRow("401") << read(401) << "The pod did not accept your login (status 401)."
                             << true << false;
        QTest::newRow("403") << read(403) << "The pod refused access to this record (status 403)."
                             << false << false;
        QTest::newRow("404") << read(404) << "The pod holds no such record (status 404)." << false
                             << true;
        // A status without a sentence of its own falls back to wording that only quotes the
        // number.
        QTest::newRow("409") << read(409) << "The pod answered with status 409." << false << false;
        // The reader's message is quoted in brackets here, which is acceptable only because such
        // messages carry a position and a kind, as the parse error test below checks.
        QTest::newRow("damaged file")
            << std::make_exception_ptr(models::ReaderError(QStringLiteral("line 2, column 3: x")))
            << "A file in your pod is damaged and cannot be read (line 2, column 3: x)." << false
            << false;
        QTest::newRow("key") << std::make_exception_ptr(models::KeyError(QStringLiteral("k")))
                             << "A record could not be opened with your security key." << false
                             << false;
        // An exception of an unknown type may hold anything in its text, so the expected sentence
        // leaves "secret text" out completely.
        QTest::newRow("other") << std::make_exception_ptr(std::runtime_error("secret text"))
                               << "Something went wrong while reading your pod." << false << false;
    }
    void eachFailureGivesItsReason() {
        QFETCH(std::exception_ptr, failure);
        QFETCH(QString, reason);
        QFETCH(bool, loginRefused);
        QFETCH(bool, notFound);
        QCOMPARE(failureReason(failure), reason);
        QCOMPARE(isLoginRefused(failure), loginRefused);
        QCOMPARE(isNotFound(failure), notFound);
    }

    void theCardShowsTheReasonAndTriesAgainOnce() {
        int retries = 0;
        // The callback holds a reference to the counter, so the counter is declared first and
        // outlives the card.
        ReadErrorCard card(QStringLiteral("Title"), QStringLiteral("The reason."),
                           [&retries] { ++retries; });
        card.resize(414, 300);
        QCOMPARE(card.objectName(), QStringLiteral("readErrorCard"));
        QCOMPARE(card.findChild<QLabel *>("errCardTitle")->text(), QStringLiteral("Title"));
        QCOMPARE(card.findChild<QLabel *>("errCardMessage")->text(), QStringLiteral("The reason."));
        QPushButton *tryAgain = card.findChild<QPushButton *>("tryAgainButton");
        QVERIFY(tryAgain);
        QCOMPARE(tryAgain->text(), QStringLiteral("Try again"));
        tryAgain->click();
        // The first click disables the button, and QPushButton::click() does nothing on a disabled
        // button. The counter therefore stays at 1 and one failure cannot start two reads.
        tryAgain->click();
        QCOMPARE(retries, 1);
        QVERIFY(!tryAgain->isEnabled());
    }

    // A parse error of decrypted text keeps its position and kind but none of
    // the text it read.
    void parseErrorsOfRecordsQuoteNothingOfTheText_data() {
        QTest::addColumn<QString>("turtle");
        QTest::addColumn<QString>("summary");
        // The column is that of the offending token: "<#a>" fills columns 1 to 4 and "<#b>" 6 to
        // 9, so the prefixed name starts at 11.
        QTest::newRow("undeclared prefix") << "<#a> <#b> diagnosis:HIV-positive-on-ART ."
                                           << "line 1, column 11: a prefix is used but not defined";
        // The opening quote stands at column 11, and the error is placed there, not at the end of
        // the text where the closing quote was missed.
        QTest::newRow("unterminated string") << "<#a> <#b> \"Type 2 diabetes ."
                                             << "line 1, column 11: unterminated string";
    }
    void parseErrorsOfRecordsQuoteNothingOfTheText() {
        QFETCH(QString, turtle);
        QFETCH(QString, summary);
        try {
            (void)models::getFileContent(turtle);
            // Reached only when nothing was thrown. QFAIL records the failure and returns, so the
            // second half is skipped as well.
            QFAIL("the text was read");
        } catch (const models::ReaderError &error) {
            QCOMPARE(error.message(), summary);
        }
        // The same text goes through the lower layer, which throws rdf::Error. Its what() must be
        // free of the text too, and its summary must equal the message that the reader gave above.
        try {
            models::detail::ParsedTurtle parsed(turtle);
            QFAIL("the text was read");
        } catch (const rdf::Error &error) {
            const QString what = QString::fromUtf8(error.what());
            // The three words come from the two rows: the value, the prefix and the string. On a
            // failure the whole message is printed.
            QVERIFY2(!what.contains("HIV") && !what.contains("diabetes") &&
                         !what.contains("diagnosis"),
                     qPrintable(what));
            QCOMPARE(QString::fromStdString(models::detail::parseErrorSummary(error)), summary);
        }
    }

    void aConsentTextThatIsNoEnvelopeFailsWithAKeyError() {
        // The text is good Turtle but holds nothing encrypted. It must end in a KeyError, not be
        // returned as if it had been opened.
        QVERIFY_THROWS_EXCEPTION(
            models::KeyError,
            models::openConsentDocument(QStringLiteral("@prefix a: <http://a.example/>.\n"
                                                       "<#x> a:b a:c ."),
                                        QStringLiteral("key")));
        // An empty text takes the same way out as one without an envelope.
        QVERIFY_THROWS_EXCEPTION(models::KeyError,
                                 models::openConsentDocument(QString(), QStringLiteral("key")));
    }
};

// Widgets need a QApplication, which QTEST_MAIN creates when the widgets module is in use. The moc
// output is included below because the Q_OBJECT class lives in a source file.
QTEST_MAIN(TestReadFailures)
#include "test_read_failures.moc"
