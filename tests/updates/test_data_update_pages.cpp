// The Updates tab's pages without a pod: the table of update files, the
// empty card, the confirmations, the explanation, the file viewer's rows and
// the messages of a failed apply.
#include "fake_audio.h"
#include "kit_fixture.h"
#include "shell_fixture.h"

#include "screens/settings/data_update.h"
#include "screens/settings/update_file_action.h"
#include "screens/settings/update_file_viewer.h"
#include "utils/audio_explanation.h"
#include "widgets/action_dialog.h"
#include "widgets/alert_dialog.h"
#include "widgets/audio_icon_with_tooltip.h"
#include "widgets/data_table.h"
#include "widgets/err_card.h"

#include <models/common/pod_error.h>
#include <models/common/rest_api.h>
#include <models/common/update_apply.h>

#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocumentFragment>
#include <QToolButton>

// A test data column can only carry a type known to Qt's meta-object system. The macro stands at
// global scope because it specialises a Qt template, and it has to come before the first use of
// the type in a column or a QFETCH.
Q_DECLARE_METATYPE(std::exception_ptr)

using namespace plovar;
using namespace plovar::test;

namespace {

using Entries = QList<models::UpdateFileEntry>;

// The order matters: the tests expect the first entry in table row 0 and the second in row 1. The
// names must differ, because the row buttons are looked up by file name.
const Entries twoFiles{
    {"medical_20240302T101500.ttl", "2024/03/02 at 10:15:00", "Communicare"},
    {"medical_20240301T090000.ttl", "2024/03/01 at 09:00:00", "Communicare"},
};

// Values differ only in their length, so the length alone tells which statement a cell shows.
QString valueOfLength(int length) {
    return QString(length, u'A');
}

// An update file whose encrypted value is not its third statement, with a
// typed subject and values of 100 and 101 characters.
QString viewerFixture() {
    // The three placeholders are filled in a single call with 100, 24 and 101 characters. The
    // statements after the type become viewer rows 0 to 3, which puts encryptVal in row 3; moving
    // a statement here shifts the row numbers the viewer tests use.
    return QStringLiteral("@prefix : <#>.\n@prefix upd: <https://clinic.example/update#>.\n"
                          "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#>.\n"
                          ":file a upd:Update;\n    upd:note \"%1\";\n    upd:ivz \"%2\";\n"
                          "    upd:comment \"short\";\n    upd:encryptVal \"%3\".")
        .arg(valueOfLength(100), valueOfLength(24), valueOfLength(101));
}

// A missing item reads as empty text, so a comparison with the expected text fails instead of
// crashing on a null pointer.
QString cellText(DataTable *table, int row, int column) {
    QTableWidgetItem *item = table->item(row, column);
    return item ? item->text() : QString();
}

// The value column holds a text widget rather than a table item, so cellText cannot read it. The
// placeholder result keeps a missing widget apart from a widget with empty text.
QString valueShown(UpdateFileViewer *viewer, int row) {
    auto *text = qobject_cast<QPlainTextEdit *>(viewer->table()->cellWidget(row, 1));
    return text ? text->toPlainText() : QStringLiteral("<no value cell>");
}

} // namespace

// Runs the pages against fake shell services in a small window. Clicks go through the real
// buttons, found by object name; dialogs are then read from the top of the window's navigator,
// where a depth of 1 means that no dialog is left open. Log entries and call counts come from the
// fake, which is renewed before each test so that the numbers start from zero.
class TestDataUpdatePages : public QObject {
    Q_OBJECT

    FakeServices fake;
    // Made once with the test object and shared by the tests; the expiry lies an hour ahead, well
    // beyond the length of a run.
    AuthDataPtr auth = makeAuth(QDateTime::currentDateTimeUtc().addSecs(3600));

    // The page is a child of the window's page, so it dies with the window and the returned
    // pointer must not be used afterwards. Call this once per window: Qt refuses a second layout
    // on a widget that already has one. A list without a value and an empty list are different
    // inputs, and both are tested.
    DataUpdate *openPage(KitWindow &window, std::optional<Entries> list) {
        auto *page = new DataUpdate(std::move(list), testWebId, auth, {}, window.page);
        window.page->setLayout(new QVBoxLayout);
        window.page->layout()->addWidget(page);
        window.widget.show();
        return page;
    }

private slots:
    void init() {
        // QtTest calls this before each test function and again for each data row. The fake is
        // replaced first and its services are installed afterwards, so the page under test reports
        // to the fresh object.
        fake = FakeServices();
        shellServices() = fake.services();
    }
    // The shell services outlive a single test, so the defaults are put back once the last one has
    // run.
    void cleanupTestCase() { shellServices() = defaultShellServices(); }

    void theTableShowsEachFileWithItsActions() {
        KitWindow window;
        DataUpdate *page = openPage(window, twoFiles);
        // Opening the page writes exactly one log entry by itself. Tests that count calls later
        // start from this one.
        QCOMPARE(fake.logEntries, QStringList{"Privacy|Updates|goto-new-page"});
        DataTable *table = page->table();
        QVERIFY(table);
        QCOMPARE(table->rowCount(), 2);
        QCOMPARE(cellText(table, 0, 1), QStringLiteral("2024/03/02 at 10:15:00"));
        QCOMPARE(cellText(table, 0, 2), QStringLiteral("Communicare"));
        // The shown name has a space after the first underscore, which gives the cell a place to
        // wrap: "medical_" and then "20240302T101500.ttl".
        QCOMPARE(cellText(table, 0, 3), QStringLiteral("medical_ 20240302T101500.ttl"));
        QCOMPARE(cellText(table, 1, 3), QStringLiteral("medical_ 20240301T090000.ttl"));
        // The buttons carry the full file name in their object names, not the spaced form shown in
        // the table.
        for (const QString &name : {twoFiles[0].fileName, twoFiles[1].fileName}) {
            QVERIFY(page->findChild<QPushButton *>("view:" + name));
            QVERIFY(page->findChild<QPushButton *>("update:" + name));
            QVERIFY(page->findChild<QToolButton *>("delete:" + name));
        }
        QCOMPARE(page->findChild<QLabel *>("dataUpdateTitle")->text(),
                 QStringLiteral("Data Updates from Communicare"));
        QVERIFY(!page->findChild<ErrCard *>());
        // The table is as high as its rows: none is hidden under the fold.
        QTRY_VERIFY_WITH_TIMEOUT(table->height() >= table->horizontalHeader()->height() +
                                                        table->rowHeight(0) + table->rowHeight(1),
                                 30000);
    }

    void withoutFilesTheNoDataCardShows_data() {
        QTest::addColumn<bool>("loaded");
        // The row with false passes no list at all, the row with true an empty one. Both must end
        // in the same card, without a table.
        QTest::newRow("the list could not be loaded") << false;
        QTest::newRow("the folder holds no update") << true;
    }
    void withoutFilesTheNoDataCardShows() {
        QFETCH(bool, loaded);
        KitWindow window;
        DataUpdate *page =
            openPage(window, loaded ? std::optional<Entries>(Entries{}) : std::nullopt);
        QVERIFY(!page->table());
        QVERIFY(page->findChild<ErrCard *>());
        QCOMPARE(page->findChild<QLabel *>("errCardTitle")->text(),
                 QStringLiteral("No Update Data!"));
        QCOMPARE(page->findChild<QLabel *>("errCardMessage")->text(),
                 QStringLiteral("Updates appear here when available."));
        QCOMPARE(fake.logEntries, QStringList{"Privacy|Updates|goto-new-page"});
    }

    void theShownNameBreaksAfterTheFirstUnderscore_data() {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("shown");
        QTest::newRow("name and stamp") << "medical_20240302T101500.ttl"
                                        << "medical_ 20240302T101500.ttl";
        // The name splits at its underscores into "clinic", "data" and the stamp with its
        // extension. The first two are joined with "_ " and the rest is dropped, so the extension
        // disappears as well.
        QTest::newRow("a third part is not shown") << "clinic_data_20240302T101500.ttl"
                                                   << "clinic_ data";
    }
    void theShownNameBreaksAfterTheFirstUnderscore() {
        QFETCH(QString, fileName);
        QFETCH(QString, shown);
        QCOMPARE(DataUpdate::shownFileName(fileName), shown);
    }

    void theExplanationPlaysAndEndsWithThePage() {
        FakeAudio audio;
        // Held by pointer so that the test can destroy the window midway. The fake audio is
        // declared first and therefore outlives the window, even when a failed check returns
        // early.
        auto window = std::make_unique<KitWindow>();
        DataUpdate *page = openPage(*window, twoFiles);
        auto *button = page->findChild<AudioIconWithTooltip *>();
        QVERIFY(button);
        button->click();
        QTRY_VERIFY_WITH_TIMEOUT(anyAudioPlaying(), 30000);
        QCOMPARE(audio.played, QStringList{"audio/update_table_intro.mp3"});
        QCOMPARE(fake.logEntries.last(),
                 QStringLiteral("Updates|Communicare-updates|audio-listen"));
        // Leaving the tab ends the playback; another explanation may start at once.
        window.reset();
        // Checked without running the event loop: the release has to happen during destruction
        // itself. The page and button pointers are dangling from here on.
        QCOMPARE(audio.releases, 1);
        QVERIFY(!anyAudioPlaying());
    }

    void aConfirmationThatIsDeclinedDoesNothing_data() {
        QTest::addColumn<bool>("apply");
        QTest::addColumn<QString>("question");
        QTest::addColumn<int>("decline"); // the button, -1 for a tap outside
        const QString name = twoFiles[0].fileName;
        // The expected question is plain text; the label's markup is removed before the
        // comparison.
        const QString replace =
            "Are you sure you want to replace current data with new data in file " + name + "?";
        const QString remove = "Are you sure you want to remove file " + name + " from the folder?";
        QTest::newRow("update, Cancel") << true << replace << 1;
        QTest::newRow("update, outside") << true << replace << -1;
        QTest::newRow("delete, No") << false << remove << 1;
        QTest::newRow("delete, outside") << false << remove << -1;
    }
    void aConfirmationThatIsDeclinedDoesNothing() {
        QFETCH(bool, apply);
        QFETCH(QString, question);
        QFETCH(int, decline);
        KitWindow window;
        DataUpdate *page = openPage(window, twoFiles);
        const QString name = twoFiles[0].fileName;
        // The two actions are different widget classes, a push button and a tool button, so each
        // needs its own lookup type.
        if (apply)
            page->findChild<QPushButton *>("update:" + name)->click();
        else
            page->findChild<QToolButton *>("delete:" + name)->click();
        // The confirmation must be on top as soon as the click returns, as nothing waits for it
        // here.
        auto *dialog = qobject_cast<ActionDialog *>(window.navigator->top());
        QVERIFY(dialog);
        QCOMPARE(dialog->objectName(), apply ? "updateConfirm" : "deleteConfirm");
        QCOMPARE(dialog->findChild<QLabel *>("confirmTitle")->text(),
                 QStringLiteral("Please Confirm"));
        auto *text = dialog->findChild<QLabel *>("confirmText");
        // The wording is compared without markup, then the raw text is searched for the bold file
        // name, so both the sentence and the emphasis are covered.
        QCOMPARE(QTextDocumentFragment::fromHtml(text->text()).toPlainText(), question);
        QVERIFY(text->text().contains("<b>" + name + "</b>"));
        QCOMPARE(dialog->actionButton(0)->text(), apply ? "Confirm" : "Yes");
        QCOMPARE(dialog->actionButton(1)->text(), apply ? "Cancel" : "No");
        // A negative value stands for dismissing the dialog without a button, done through
        // reject(). Otherwise the number is the button's index, and 1 is the declining button in
        // both dialogs.
        if (decline < 0)
            dialog->reject();
        else
            dialog->actionButton(decline)->click();
        // Pending events run before the counts are read, so a request queued by the dialog's
        // closing would still show up.
        settle();
        QCOMPARE(window.navigator->depth(), 1);
        QCOMPARE(fake.calls(), 1); // the page's own start entry
    }

    void theViewerListsTheStatementsOfTheFile() {
        KitWindow window;
        // The viewer is opened by a free function that returns nothing used here, so the test
        // picks it up from the navigator.
        displayFileContent(window.page, viewerFixture(),
                           QStringLiteral("http://localhost:3000/alice/solid-health/updates/x.ttl"),
                           signedIn("setting", auth));
        auto *viewer = qobject_cast<UpdateFileViewer *>(window.navigator->top());
        QVERIFY(viewer);
        window.widget.show();
        QStringList names;
        for (const models::FileStatement &entry : viewer->entries())
            names << entry.name;
        // The typed subject makes no row.
        QCOMPARE(names, (QStringList{"note", "ivz", "comment", "encryptVal"}));
        // The encrypted value is found by its name: encryptVal is the fourth statement, hence
        // index 3.
        QCOMPARE(viewer->valueRow(), 3);
        QCOMPARE(viewer->table()->rowCount(), 4);
        QCOMPARE(cellText(viewer->table(), 2, 0), QStringLiteral("comment"));
        QCOMPARE(viewer->table()->horizontalHeaderItem(0)->text(), QStringLiteral("Update File"));
        QCOMPARE(viewer->table()->horizontalHeaderItem(0)->toolTip(),
                 QStringLiteral("Retrieved from profile pod"));
        QCOMPARE(valueShown(viewer, 0), valueOfLength(100));
        // The fixture's lengths matter here: the value of 100 characters in row 0 gets 100 pixels,
        // the one of 101 characters in row 3 gets 350.
        QCOMPARE(viewer->table()->rowHeight(0), 100);
        QCOMPARE(viewer->table()->rowHeight(3), 350);
        QCOMPARE(viewer->toggleButton()->text(), QStringLiteral("DECRYPT"));
        QCOMPARE(viewer->actionButton(1)->text(), QStringLiteral("OK"));
        viewer->actionButton(1)->click();
        settle();
        QCOMPARE(window.navigator->depth(), 1);
    }

    void aFileThatIsNotTurtleOpensNoViewer() {
        KitWindow window;
        bool raised = false;
        // The text must be parsed before anything is pushed. The error reaches the caller and the
        // depth stays at 1, so no half-built viewer remains.
        try {
            displayFileContent(window.page, QStringLiteral("encryptVal = AAAA"), {},
                               signedIn("setting", auth));
        } catch (const models::ReaderError &) {
            raised = true;
        }
        QVERIFY(raised);
        QCOMPARE(window.navigator->depth(), 1);
    }

    void theViewerHeadingFollowsTheWidth_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("pixels");
        QTest::newRow("414") << 414 << 12;
        // The size does not simply grow with the width: it drops from 30 to 13 between 1029 and
        // 1030. These neighbouring widths pin the breakpoint from both sides.
        QTest::newRow("1029") << 1029 << 30;
        QTest::newRow("1030") << 1030 << 13;
        QTest::newRow("1200") << 1200 << 15;
    }
    void theViewerHeadingFollowsTheWidth() {
        QFETCH(int, width);
        QFETCH(int, pixels);
        KitWindow window(width);
        window.widget.show();
        displayFileContent(window.page, viewerFixture(), {}, signedIn("setting", auth));
        auto *viewer = qobject_cast<UpdateFileViewer *>(window.navigator->top());
        QVERIFY(viewer);
        // The font size follows the laid-out width, so it is polled rather than read at once.
        QTRY_COMPARE_WITH_TIMEOUT(viewer->table()->horizontalHeaderItem(0)->font().pixelSize(),
                                  pixels, 30000);
        // The viewer stands inside the window.
        QTRY_VERIFY_WITH_TIMEOUT(viewer->findChild<QWidget *>("actionDialogBox")->width() <= width,
                                 30000);
    }

    void theViewerFollowsTheWindow() {
        KitWindow window(414);
        window.widget.show();
        displayFileContent(window.page, viewerFixture(), {}, signedIn("setting", auth));
        auto *viewer = qobject_cast<UpdateFileViewer *>(window.navigator->top());
        QVERIFY(viewer);
        auto *box = viewer->findChild<QWidget *>("actionDialogBox");
        QTRY_VERIFY_WITH_TIMEOUT(box->width() <= 414, 30000);
        // The same box pointer is used before and after the resize: the open viewer must adapt in
        // place, without rebuilding its box.
        window.widget.resize(1200, 873);
        QTRY_VERIFY2_WITH_TIMEOUT(box->width() > 900, qPrintable(QString::number(box->width())),
                                  30000);
        // 960 is four fifths of the 1200 pixel window. It can be compared directly because the
        // wait above has already let the resize through.
        QCOMPARE(viewer->findChild<QWidget *>("fileContentFrame")->width(), 960);
    }

    void aDecryptThatFailsChangesNothing() {
        KitWindow window;
        window.widget.show();
        // The login record holds no key pair: no request can be made.
        displayFileContent(window.page, viewerFixture(), {}, signedIn("setting", auth));
        auto *viewer = qobject_cast<UpdateFileViewer *>(window.navigator->top());
        QVERIFY(viewer);
        // The spy is attached before the click; a signal sent during the click would otherwise be
        // missed.
        QSignalSpy finished(viewer, &UpdateFileViewer::decryptFinished);
        viewer->toggleButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 30000);
        QCOMPARE(finished.first().first().toBool(), false);
        QCOMPARE(viewer->toggleButton()->text(), QStringLiteral("DECRYPT"));
        // Row 3 still shows the encrypted text of 101 characters, and the button keeps offering
        // DECRYPT, so the patient can try again.
        QCOMPARE(valueShown(viewer, 3), valueOfLength(101));
        QVERIFY(!viewer->decrypted());
        // The patient is told, and the viewer stays open under the message.
        auto *alert = qobject_cast<AlertDialog *>(window.navigator->top());
        QVERIFY(alert);
        // Only the beginning is fixed, which leaves room for details after it.
        QVERIFY2(alert->message().startsWith(QLatin1String(update_text::decryptFailed)),
                 qPrintable(alert->message()));
        alert->okButton()->click();
        // Closing the message must uncover the very same viewer, not a new one.
        QTRY_COMPARE_WITH_TIMEOUT(window.navigator->top(), viewer, 30000);
    }

    void aFailedApplyNamesWhatFailed_data() {
        QTest::addColumn<std::exception_ptr>("failure");
        QTest::addColumn<QString>("message");
        const QString generic = QLatin1String(update_text::applyFailed);
        using namespace models;
        QTest::newRow("conflict") << std::make_exception_ptr(WriteConflict())
                                  << QString::fromLatin1(message::writeConflict);
        // For a PodError the text decides: a refused write and a missing per-file key are shown as
        // they are, while a failed load falls back to the general message.
        QTest::newRow("refused write")
            << std::make_exception_ptr(PodError(QLatin1String(message::writeFailed)))
            << QString::fromLatin1(message::writeFailed);
        QTest::newRow("no per-file key")
            << std::make_exception_ptr(PodError(QLatin1String(message::noIndividualKey)))
            << QString::fromLatin1(message::noIndividualKey);
        QTest::newRow("unreadable file")
            << std::make_exception_ptr(PodError(QLatin1String(message::loadFailed))) << generic;
        // This row and "damaged update" below both hold a KeyError and differ only in their text,
        // yet expect different messages. Rewording such an error where it is thrown can therefore
        // change what the patient reads.
        QTest::newRow("wrong key")
            << std::make_exception_ptr(KeyError(QStringLiteral("The security key does not open")))
            << generic;
        // An update file that does not open or is not Turtle cannot be helped by trying again.
        const QString unreadable = QLatin1String(update_text::updateUnreadable);
        QTest::newRow("not Turtle")
            << std::make_exception_ptr(ReaderError(QStringLiteral("line 1"))) << unreadable;
        QTest::newRow("damaged update")
            << std::make_exception_ptr(
                   KeyError(QStringLiteral("The update file cannot be decrypted")))
            << unreadable;
        // The transport error's own text is placed inside the sentence: "Connection refused"
        // appears between "The pod could not be reached: " and ". Nothing was changed."
        QTest::newRow("no answer")
            << std::make_exception_ptr(TransportError(QStringLiteral("Connection refused")))
            << QStringLiteral(
                   "The pod could not be reached: Connection refused. Nothing was changed.");
        // An exception from outside the models gets the general message, and its text "boom" is
        // not shown.
        QTest::newRow("anything else")
            << std::make_exception_ptr(std::runtime_error("boom")) << generic;
    }
    void aFailedApplyNamesWhatFailed() {
        QFETCH(std::exception_ptr, failure);
        QFETCH(QString, message);
        // No page or window is needed: the message depends on the exception alone. An
        // exception_ptr hides its type, so the function has to rethrow it to tell the cases apart.
        QCOMPARE(applyFailureMessage(failure), message);
    }
};

// Creates the application object and runs the slots. The generated moc file is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestDataUpdatePages)
#include "test_data_update_pages.moc"
