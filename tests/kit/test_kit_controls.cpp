// The shared page controls: dates for display, address links, the no-data
// notice, the popup, the explanation dialog, the new-updates notice, the data
// table, the drop-down and the swipe between tabs.
#include "choice_texts.h"
#include "drag.h"
#include "kit_fixture.h"

#include "medical/methods/convert_date.h"
#include "screens/main/main_screen.h"
#include "utils/theme.h"
#include "utils/touch_finger_markdown.h"
#include "utils/update_file_dialog.h"
#include "widgets/action_dialog.h"
#include "widgets/address_link.h"
#include "widgets/alert_dialog.h"
#include "widgets/choice_box.h"
#include "widgets/data_table.h"
#include "widgets/data_unavailable_icon.h"
#include "widgets/drawer.h"
#include "widgets/resource_creation_text.h"
#include "widgets/show_popup.h"
#include "widgets/tab_swipe.h"

#include "models/providers/app_state.h"
#include <plovar/settings.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>

using namespace plovar;
using namespace plovar::test;

// Lets a Pointer value travel in a QVariant, which is how addColumn and QFETCH carry the swipe
// test's rows. The macro has to stand at global scope, hence the full name and its place before
// the anonymous namespace.
Q_DECLARE_METATYPE(plovar::test::Pointer)

namespace {

// Runs the event queue five times, so that an event posted while another is handled gets its turn
// in a later pass. It does not wait for time to go by: results that hang on a timer or an
// animation are polled with QTRY_VERIFY_WITH_TIMEOUT instead.
void settle() {
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Builds the expected address by turning blanks into '+' and nothing else: "Corlin Street" gives
// ".../maps/place/Corlin+Street/". It does no percent-encoding, so a search with reserved
// characters needs its expected address written out by hand.
QString mapUrl(const QString &search) {
    QString plus = search;
    plus.replace(' ', '+');
    return QString::fromUtf8(settings::webMapBase) + "/maps/place/" + plus + "/";
}

// The text a rich-text label shows.
QString shownText(const QLabel *label) {
    // Parsing the markup resolves entities and drops tags. A value holding "<b>" therefore comes
    // back with those characters only if it was escaped when the label's text was built.
    QTextDocument document;
    document.setHtml(label->text());
    return document.toPlainText();
}

// The href of the one link in a rich-text label.
QString hrefOf(const QLabel *label) {
    // Takes the first href, as raw markup with its entities left undecoded, and gives an empty
    // string when the text has no link.
    const auto match = QRegularExpression("href=\"([^\"]*)\"").match(label->text());
    return match.captured(1);
}

// Gives null when the widget on top of the navigator is not a T, which is how a test notices that
// the expected dialog did not open. Check the result before using it.
template<typename T>
T *topDialog(const KitWindow &window) {
    return qobject_cast<T *>(window.navigator->top());
}

} // namespace

// Qt Test runs each private slot as a test, and a slot named with _data fills the table for the
// slot it is named after. Windows and recorded services are made anew inside the tests, so a
// navigator starts with the page alone at depth 1. AppState is one object for the whole process,
// so tests that look at its tab index set it first.
class TestKitControls : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the first test, so that the fonts and colours measured later are those
    // under the app's theme.
    void initTestCase() { applyAppTheme(*qApp); }

    // The first rows fix the format: a 12-hour clock, minutes left out when they are zero, and
    // seconds dropped. The later ones are texts that must give "N/A" instead of a guess. For 14:30
    // the hour is 14 - 12 = 2, hence "2:30pm".
    void datesForDisplay_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("afternoon") << "2024-03-05T14:30:00"
                                   << "2:30pm Tue 05 Mar 2024";
        // Hour 0 is written as 12 with am; plain arithmetic would show 0:15am.
        QTest::newRow("after midnight") << "2024-03-05T00:15:00"
                                        << "12:15am Tue 05 Mar 2024";
        // Hour 12 stays 12 but already counts as pm, and the zero minutes vanish together with
        // their colon.
        QTest::newRow("noon") << "2024-07-01T12:00:00"
                              << "12pm Mon 01 Jul 2024";
        QTest::newRow("on the hour") << "2024-09-28T09:00:00"
                                     << "9am Sat 28 Sep 2024";
        // The minute keeps its leading zero while the hour has none, and the 59 seconds are cut
        // off, not rounded up to 9:06.
        QTest::newRow("five past, seconds left out") << "2024-09-28T09:05:59"
                                                     << "9:05am Sat 28 Sep 2024";
        QTest::newRow("a quarter past nine") << "2026-12-20T09:15:00"
                                             << "9:15am Sun 20 Dec 2026";
        QTest::newRow("half past ten") << "2026-12-20T10:30:00"
                                       << "10:30am Sun 20 Dec 2026";
        // Rounding the seconds here would move the text to 12am on 1 January of the next year.
        QTest::newRow("last second of a year") << "2024-12-31T23:59:59"
                                               << "11:59pm Tue 31 Dec 2024";
        // A clock time that a daylight-saving change skips somewhere still shows as written.
        QTest::newRow("clock as written") << "2024-10-06T02:30:00"
                                          << "2:30am Sun 06 Oct 2024";
        // From here on the input is not a complete, valid date and time in the one accepted form,
        // and the result is "N/A".
        QTest::newRow("empty") << ""
                               << "N/A";
        QTest::newRow("date only") << "2024-03-05"
                                   << "N/A";
        // This row and the next two have the right shape but a value out of range. 2024 is a leap
        // year with 29 days in February, so the 30th must be refused and not carried over to 1
        // March.
        QTest::newRow("month 13") << "2024-13-05T10:00:00"
                                  << "N/A";
        QTest::newRow("hour 25") << "2024-03-05T25:00:00"
                                 << "N/A";
        QTest::newRow("30 February") << "2024-02-30T10:00:00"
                                     << "N/A";
        // The separator has to be the letter T; a parser that also takes a blank would let this
        // through.
        QTest::newRow("blank for T") << "2024-03-05 10:00:00"
                                     << "N/A";
        // Nothing may follow the seconds. A zone is refused, in keeping with times being shown as
        // written, without conversion.
        QTest::newRow("with a zone") << "2024-03-05T10:00:00Z"
                                     << "N/A";
        QTest::newRow("words") << "next Tuesday"
                               << "N/A";
    }
    void datesForDisplay() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(convertIsoDateToReadable(text), shown);
    }

    // Known site names, with or without words around them, must lead to the street address held in
    // the settings. Other text is searched for as it stands.
    void mapSearchOfAnAddress_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("url");
        const QString main = QString::fromUtf8(settings::mainClinicStreetAddress);
        const QString second = QString::fromUtf8(settings::secondSiteStreetAddress);
        // The input ends in a blank, yet the expected search is the clinic's street address from
        // the settings and not the text itself.
        QTest::newRow("the service") << "Morvane Quenridale " << mapUrl(main);
        QTest::newRow("its visiting services")
            << "Visiting Services Morvane Quenridale " << mapUrl(main);
        QTest::newRow("the second site") << "Corlin Street " << mapUrl(second);
        // The site's name is found inside a longer text, and the words around it do not reach the
        // search.
        QTest::newRow("within a text") << "Clinic at Corlin Street, upstairs" << mapUrl(second);
        // With no known name in it the text is kept whole: blanks become '+' and the comma stays,
        // giving "5+Long+Road,+Townsend+QLD".
        QTest::newRow("any other address")
            << "5 Long Road, Townsend QLD" << mapUrl("5 Long Road, Townsend QLD");
        // What would end or split the place segment is encoded.
        QTest::newRow("reserved characters") << "Unit 3/4 Bay St #2?x=1"
                                             << QString::fromUtf8(settings::webMapBase) +
                                                    "/maps/place/Unit+3%2F4+Bay+St+%232%3Fx%3D1/";
    }
    void mapSearchOfAnAddress() {
        QFETCH(QString, text);
        QFETCH(QString, url);
        const QUrl link = addressMapUrl(text);
        QVERIFY(link.isValid());
        // FullyEncoded keeps the percent codes in the text, so the comparison sees exactly what
        // was encoded.
        QCOMPARE(link.toString(QUrl::FullyEncoded), url);
        // A raw '#' or '?' would still make a valid address, but the rest of the text would land
        // in the fragment or the query and be lost to the search.
        QVERIFY(link.fragment().isEmpty() && link.query().isEmpty());
    }

    void anAddressWithoutPlaceIsPlainText_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("N/A") << "N/A";
        QTest::newRow("empty") << "";
    }
    // Both ways of building a link must hand such a text back unchanged, and a click on it must
    // neither log nor open a thing.
    void anAddressWithoutPlaceIsPlainText() {
        QFETCH(QString, text);
        RecordingServices services;
        KitWindow window;
        QLabel *label = addressLink(text, window.page, kitWebId, kitAuth(), "Appointment", 14);
        // The fixed size makes sure that the click at (4, 10) falls inside the label even when its
        // text is empty.
        label->resize(200, 30);
        window.widget.show();
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(label->text(), text);
        QCOMPARE(addressLinkSpan(text), text);
        QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(4, 10));
        // Queued work gets its chance to run first; otherwise the checks for "nothing happened"
        // could pass too early.
        settle();
        QVERIFY(services.logEntries.isEmpty());
        QVERIFY(services.openedUrls.isEmpty());
    }

    void aTapOnAnAddressLogsThenOpensTheMap() {
        // The label is given no reference to this object, so it has to exist before the click for
        // the log entry and the opened address to be recorded.
        RecordingServices services;
        KitWindow window;
        QLabel *label =
            addressLink("Corlin Street ", window.page, kitWebId, kitAuth(), "Appointment", 14);
        label->move(10, 10);
        window.widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window.widget));
        QVERIFY(label->text().contains("font-size:14px"));
        QVERIFY(label->text().contains("text-decoration:underline"));
        // The click lands 8 pixels in from the left at half height, where the link's text is
        // drawn; a click beside the text would activate nothing.
        QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(8, label->height() / 2));
        settle();
        // An entry joins the page name given to addressLink, the control and the action with '|'.
        QCOMPARE(services.logEntries, QStringList{"Appointment|Address-map|click-hyperlink"});
        QCOMPARE(services.logWebIds, QStringList{kitWebId});
        // Proves the order: one entry was already there when the map was opened. Opening first and
        // logging afterwards would leave 0 here.
        QCOMPARE(services.logCountAtOpen, 1);
        QCOMPARE(services.openedUrls,
                 QList<QUrl>{addressMapUrl(QString::fromUtf8(settings::secondSiteStreetAddress))});
        // A successful opening pushes no warning, so the page is still alone on the navigator.
        QCOMPARE(window.navigator->depth(), 1);
    }

    void anAddressIsShownAsWritten() {
        // The text holds a tag, an ampersand and quotes, each of which has a meaning in markup.
        // They must be escaped, or the "<b>" would format the number and vanish from the shown
        // text. With no size given, the span falls back to 16 pixels.
        const QString span = addressLinkSpan("<b>12</b> Main & Co \"St\"");
        QVERIFY(span.contains("font-size:16px"));
        QLabel label;
        label.setText(span);
        QCOMPARE(shownText(&label), QStringLiteral("<b>12</b> Main & Co \"St\""));
        QVERIFY(!span.contains("<b>"));
    }

    void aMapThatCannotOpenShowsTheWarning() {
        RecordingServices services;
        // Has to be set before the link is activated, since the outcome of the opening decides
        // whether the warning appears.
        services.openSucceeds = false;
        KitWindow window;
        window.widget.show();
        QLabel *label =
            addressLink("Morvane Quenridale ", window.page, kitWebId, kitAuth(), "Home");
        // Emitting the signal directly takes the place of a mouse click, so the test does not
        // depend on where the link is drawn.
        emit label->linkActivated(hrefOf(label));
        settle();
        // The tap is logged even though the opening fails, as the log entry comes first.
        QCOMPARE(services.logEntries, QStringList{"Home|Address-map|click-hyperlink"});
        auto *popup = topDialog<AlertDialog>(window);
        QVERIFY(popup);
        QCOMPARE(popup->title(), QStringLiteral("Warning!"));
        QCOMPARE(popup->message(), QStringLiteral("Cannot launch google map!"));
    }

    void addressSpansInsideASentence() {
        RecordingServices services;
        KitWindow window;
        auto *label = new QLabel(window.page);
        // The address span stands before the foreign link on purpose: hrefOf() returns the first
        // href, so further down it picks the address.
        label->setText("Visit us at " + addressLinkSpan("Corlin Street ") +
                       " or <a href=\"https://elsewhere.example/\">here</a>.");
        connectAddressLinks(label, kitWebId, kitAuth(), "Consent");
        QCOMPARE(label->textFormat(), Qt::RichText);
        // With openExternalLinks on, QLabel would open links itself and not emit linkActivated,
        // and both the log entry and the filter on foreign links would be bypassed.
        QVERIFY(!label->openExternalLinks());
        // Only the address spans open anything.
        emit label->linkActivated("https://elsewhere.example/");
        settle();
        QVERIFY(services.openedUrls.isEmpty());
        emit label->linkActivated(hrefOf(label));
        settle();
        // One entry for two activations shows that the foreign link was not logged either.
        QCOMPARE(services.logEntries, QStringList{"Consent|Address-map|click-hyperlink"});
        QCOMPARE(services.openedUrls.size(), 1);
    }

    void noDataNotice_data() {
        QTest::addColumn<QString>("kind");
        for (const char *kind :
             {"permission", "shared", "medication", "appointment", "health", "observation"})
            QTest::newRow(kind) << kind;
    }
    void noDataNotice() {
        QFETCH(QString, kind);
        // The notice is made without a parent, so the test owns it and the pointer deletes it even
        // when a check returns early.
        std::unique_ptr<QWidget> notice(dataUnavailableIcon(kind));
        // expandedTo takes the larger value in each direction: at least 360 wide, and as high as
        // the notice asks for.
        notice->resize(notice->sizeHint().expandedTo(QSize(360, 0)));
        notice->show();
        QVERIFY(QTest::qWaitForWindowExposed(notice.get()));
        auto *text = notice->findChild<QLabel *>("dataUnavailableText");
        auto *icon = notice->findChild<QLabel *>("dataUnavailableWarning");
        QVERIFY(text && icon);
        QCOMPARE(text->text(), "No " + kind + " data available");
        QCOMPARE(text->textFormat(), Qt::PlainText);
        QCOMPARE(text->font().pixelSize(), 20);
        QCOMPARE(text->font().weight(), QFont::Bold);
        QCOMPARE(text->palette().color(QPalette::WindowText), QColor::fromRgba(0xFFF44336));
        QCOMPARE(icon->size(), QSize(48, 48));
        // QRect::bottom() is the last row inside the rectangle, top + height - 1, hence the extra
        // 1. With the icon in rows 0 to 47, text starting at row 68 gives 68 - 47 - 1 = 20.
        QCOMPARE(text->geometry().top() - icon->geometry().bottom() - 1, 20);
        // The icon is drawn in the same red.
        const QImage image = icon->pixmap().toImage();
        // Gathers the distinct colours of the fully opaque pixels. Half-transparent pixels at
        // smoothed edges are skipped, since their stored colour can be off by rounding. A blank
        // icon fails as well, because the set would be empty instead of holding the one red.
        QSet<QRgb> reds;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qAlpha(image.pixel(x, y)) == 255)
                    reds.insert(image.pixel(x, y));
            }
        }
        QCOMPARE(reds, QSet<QRgb>{0xFFF44336});
    }

    void theCreationSentence() {
        // An empty list gives a fixed sentence, centred because it fits on one line at this width.
        ResourceCreationTextWidget none({});
        none.resize(600, 60);
        none.show();
        QCOMPARE(none.text(), QStringLiteral("No resources specified"));
        QCOMPARE(none.font().pixelSize(), 20);
        QCOMPARE(none.font().weight(), QFont::Medium);
        QCOMPARE(none.palette().color(QPalette::WindowText), QColor(Qt::black));
        QVERIFY(none.alignment() & Qt::AlignHCenter);
        // A sentence that wraps keeps its lines at the left.
        ResourceCreationTextWidget wrapped({"http://localhost:3000/alice/solid-health/updates/"});
        // At 220 pixels the sentence has to wrap and at 1400 it fits on one line, so the same
        // widget is seen going from left-aligned back to centred. The alignment therefore has to
        // be worked out again on a resize, not just once at the start.
        wrapped.resize(220, 200);
        wrapped.show();
        QVERIFY(wrapped.alignment() & Qt::AlignLeft);
        wrapped.resize(1400, 60);
        QTRY_VERIFY_WITH_TIMEOUT(wrapped.alignment() & Qt::AlignHCenter, 30000);
    }

    void thePopupShowsItsMessageAsWritten() {
        KitWindow window;
        window.widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window.widget));
        // The message holds both HTML and Markdown, so either kind of formatting would change what
        // is shown. The returned future finishes when the popup closes.
        QFuture<void> closed = showPopup(window.page, "Warning!", "<b>Not</b> [saved](x)");
        auto *popup = topDialog<AlertDialog>(window);
        QVERIFY(popup);
        QCOMPARE(popup->title(), QStringLiteral("Warning!"));
        QCOMPARE(popup->findChild<QLabel *>("alertMessage")->textFormat(), Qt::PlainText);
        QCOMPARE(popup->message(), QStringLiteral("<b>Not</b> [saved](x)"));
        const auto buttons = popup->findChildren<QPushButton *>();
        QCOMPARE(buttons.size(), 1);
        QCOMPARE(buttons.first()->text(), QStringLiteral("OK"));
        // The popup has to be on screen before the tap is sent. The point (3, 3) used next lies in
        // the dialog widget's corner, beside the message box.
        QTRY_VERIFY_WITH_TIMEOUT(popup->isVisible(), 30000);
        // A tap beside it closes it.
        QTest::mouseClick(popup, Qt::LeftButton, {}, QPoint(3, 3));
        QTRY_VERIFY_WITH_TIMEOUT(closed.isFinished(), 30000);
        QCOMPARE(window.navigator->depth(), 1);
    }

    // The result dialog of the settings pages.
    void aResultDialogScrollsItsMessageAndClosesOnlyByOk() {
        KitWindow window;
        window.widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window.widget));
        // Sixty copies of a 36-character sentence make 2160 characters, enough to overrun the
        // 360-pixel limit checked below.
        QString message;
        for (int i = 0; i < 60; ++i)
            message += "The key files could not be written. ";
        // The last argument switches off closing by a tap outside. The popup test above makes the
        // same tap and there it does close the popup.
        QFuture<void> closed = showAlertDialog(window.page, "ERROR!", message, false);
        auto *dialog = topDialog<AlertDialog>(window);
        QVERIFY(dialog);
        QTRY_VERIFY_WITH_TIMEOUT(dialog->isVisible(), 30000);
        // Gives the layout a moment to settle, since the scroll range is known only after the
        // message has been laid out.
        QTest::qWait(50);
        auto *scroll = dialog->findChild<QScrollArea *>("alertScroll");
        QVERIFY(scroll->height() <= 360);
        // A maximum above 0 means that part of the message lies outside the visible area and can
        // be scrolled to.
        QVERIFY(scroll->verticalScrollBar()->maximum() > 0);
        // Both the tap beside the box and Escape must leave the dialog open. settle() then lets a
        // delayed close come through before the future is checked.
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(3, 3));
        QTest::keyClick(dialog, Qt::Key_Escape);
        settle();
        QVERIFY(!closed.isFinished());
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        // Checked without waiting: the future has to finish during the click itself.
        QVERIFY(closed.isFinished());
    }

    // Keys and values lie flat in one list because a test column holds a single type; the test
    // pairs them up again.
    void explanationContent_data() {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QVariantList>("entries"); // key, value, key, value...
        QTest::addColumn<QString>("content");
        const QString head = "Explained.\n\n**Most recent Data:**\n\n";
        // Without data the heading still appears, and nothing follows it.
        QTest::newRow("no data") << "kg" << QVariantList{} << head;
        // The date carries no unit even though one is given. Its hyphens are escaped with
        // backslashes, so that Markdown shows them as plain characters.
        QTest::newRow("date only")
            << "kg" << QVariantList{"Date", "2024-03-05"} << head + "**Date:** 2024\\-03\\-05";
        // Entries are parted by a blank line, and the last one has none after it. The unit is
        // escaped like the value, so 24.57 with kg/m2 becomes "24\.57 kg\/m2".
        QTest::newRow("date and measure")
            << "kg/m2" << QVariantList{"Date", "2024-03-05", "BMI", 24.57}
            << head + "**Date:** 2024\\-03\\-05\n\n**BMI:** 24\\.57 kg\\/m2";
        // With an empty unit the blank between value and unit remains, hence the "80 " with a
        // blank at the end.
        QTest::newRow("no unit") << "" << QVariantList{"Weight", 80} << head + "**Weight:** 80 ";
        // Keys are escaped as well as values. The line break inside the second value becomes a
        // blank, because a "#" at the start of a line would open a heading.
        QTest::newRow("values that would format")
            << "mmHg" << QVariantList{"*Sys*", "<b>120</b>", "Dia", "[80](http://x.example)\n# 1"}
            << head + "**\\*Sys\\*:** \\<b\\>120\\<\\/b\\> mmHg\n\n"
                      "**Dia:** \\[80\\]\\(http\\:\\/\\/x\\.example\\) \\# 1 mmHg";
    }
    void explanationContent() {
        QFETCH(QString, unit);
        QFETCH(QVariantList, entries);
        QFETCH(QString, content);
        // The entries must come out in the order they went in: the rows expect Date before BMI,
        // which sorting by key would turn round. The loop stops before a key that has no value
        // after it.
        LatestData data;
        for (int i = 0; i + 1 < entries.size(); i += 2)
            data.insert(entries[i].toString(), entries[i + 1]);
        QCOMPARE(markdownDialogContent("Explained.", unit, data), content);
    }

    void theExplanationDialogShowsValuesLiterally() {
        KitWindow window;
        window.widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window.widget));
        // The second value would turn bold and become a link if it reached the dialog unescaped.
        LatestData data{{"Date", "2024-03-05"}, {"BMI", "<b>x</b> [x](y)"}};
        TouchFingerOvalMarkdown *button = touchFingerOvalMarkdown(
            window.page, "BMI (Body Mass Index)",
            "Your weight for your height. See [the guide](https://guide.example/).", "kg/m2", data);
        button->show();
        QCOMPARE(button->iconSize(), QSize(28, 28));
        QTest::mouseClick(button, Qt::LeftButton);
        auto *dialog = topDialog<ActionDialog>(window);
        QVERIFY(dialog);
        QTRY_VERIFY_WITH_TIMEOUT(dialog->isVisible(), 30000);
        QVERIFY(dialog->barrierDismissible());

        auto *title = dialog->findChild<QLabel *>("markdownTitle");
        QCOMPARE(shownText(title), QStringLiteral("BMI (Body Mass Index)"));
        QVERIFY(title->text().contains("font-weight:700"));
        auto *content = dialog->findChild<QLabel *>("markdownContent");
        const QString shown = shownText(content);
        QVERIFY2(shown.contains("BMI: <b>x</b> [x](y) kg/m2"), qPrintable(shown));
        // The line break straight after the date shows that no unit was added to it.
        QVERIFY(shown.contains("Date: 2024-03-05\n"));
        QVERIFY(shown.endsWith("kg/m2"));
        // The value made no link; the explanation's own link is not followed.
        QCOMPARE(content->text().count("<a "), 1);
        // The guide link stays in the markup but takes no mouse input, and the label opens nothing
        // by itself, so a tap on it has no effect.
        QVERIFY(!(content->textInteractionFlags() & Qt::LinksAccessibleByMouse));
        QVERIFY(!content->openExternalLinks());

        QCOMPARE(dialog->actionButton(0)->text(), QStringLiteral("Close"));
        // A null second button means that Close is the one action offered.
        QVERIFY(!dialog->actionButton(1));
        QTest::mouseClick(dialog->actionButton(0), Qt::LeftButton);
        QCOMPARE(window.navigator->depth(), 1);
    }

    void anExplanationWithoutDataEndsWithItsHeading() {
        KitWindow window;
        // The dialog is opened directly, without the oval button, and with empty data. The text is
        // trimmed below because blank lines may trail the heading.
        showMarkdownDialog(window.page, "Blood Pressure", "Two numbers.", "mmHg", {});
        auto *dialog = topDialog<ActionDialog>(window);
        QVERIFY(dialog);
        QVERIFY(shownText(dialog->findChild<QLabel *>("markdownContent"))
                    .trimmed()
                    .endsWith("Most recent Data:"));
    }

    void theUpdateNoticeGoesToTheUpdatesTab() {
        RecordingServices services;
        KitWindow window;
        window.widget.show();
        // Starting from 5 makes the switch to tab 1 visible; an index that was 1 already would
        // prove nothing.
        models::AppState::instance().setSettingTabIndex(5);
        // The settings screen must receive this very holder: the comparison below is between
        // shared pointers, so a copy with equal content would fail.
        auto holder = std::make_shared<SecureKey>();
        const AuthDataPtr auth = kitAuth();
        QFuture<void> closed = updateFileDialog(window.page, auth, kitWebId, holder);
        auto *dialog = topDialog<ActionDialog>(window);
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<QLabel *>("updateNoticeTitle")->text(),
                 QStringLiteral("New Updates"));
        QCOMPARE(dialog->findChild<QLabel *>("updateNoticeText")->text(),
                 QStringLiteral("You have new updates from Communicare."));
        QCOMPARE(dialog->actionButton(0)->text(), QStringLiteral("Go to updates"));
        QCOMPARE(dialog->actionButton(1)->text(), QStringLiteral("Cancel"));

        QTest::mouseClick(dialog->actionButton(0), Qt::LeftButton);
        QVERIFY(closed.isFinished());
        QCOMPARE(models::AppState::instance().settingTabIndex(), 1);
        // The page itself is replaced (not stacked upon) by the settings screen.
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<MainScreen *>(window.navigator->top()), 30000);
        // Depth 1 with MainScreen on top means that the page gave way to it. Had the screen been
        // pushed, the page would still lie beneath it and the depth would be 2.
        QCOMPARE(window.navigator->depth(), 1);
        auto *screen = qobject_cast<MainScreen *>(window.navigator->top());
        const MainScreenArgs &args = screen->controller()->args();
        QCOMPARE(args.page, QStringLiteral("setting"));
        QCOMPARE(args.keyValid, std::optional<bool>(true));
        QCOMPARE(args.webId, kitWebId);
        QCOMPARE(args.authData, auth);
        QCOMPARE(args.secureKeyObject, holder);
        // The key travels through the shared holder, so the arguments for a plain key and for
        // remembering it stay unset.
        QVERIFY(!args.plainKey && !args.rememberKey);
        QVERIFY(services.logEntries.isEmpty());
    }

    void theUpdateNoticeCancels_data() {
        QTest::addColumn<bool>("tapOutside");
        QTest::newRow("Cancel") << false;
        QTest::newRow("tap outside") << true;
    }
    void theUpdateNoticeCancels() {
        QFETCH(bool, tapOutside);
        KitWindow window;
        window.widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window.widget));
        // 3 differs from 1, the tab that "Go to updates" selects, so a cancel that switched tabs
        // would be noticed.
        models::AppState::instance().setSettingTabIndex(3);
        QFuture<void> closed = updateFileDialog(window.page, kitAuth(), kitWebId, {});
        auto *dialog = topDialog<ActionDialog>(window);
        QTRY_VERIFY_WITH_TIMEOUT(dialog->isVisible(), 30000);
        if (tapOutside)
            QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(3, 3));
        else
            QTest::mouseClick(dialog->actionButton(1), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(closed.isFinished(), 30000);
        // Lets a late change of page happen before the routes are compared, or a wrong one could
        // slip by.
        settle();
        // The same page object must be the sole route left: the dialog is gone and no settings
        // screen took its place.
        QCOMPARE(window.navigator->routes(), QList<QWidget *>{window.page});
        QCOMPARE(models::AppState::instance().settingTabIndex(), 3);
    }

    void theDataTableHeading() {
        // The heading keeps one colour whether it is hovered, pressed, selected or focused, so
        // each state is asked for by itself.
        for (QStyle::State state : QList<QStyle::State>{
                 QStyle::State_None, QStyle::State_MouseOver, QStyle::State_Sunken,
                 QStyle::State_Selected, QStyle::State_Enabled | QStyle::State_HasFocus})
            QCOMPARE(DataTable::headingRowColor(state), QColor::fromRgba(0xFFF5EDDE));

        DataTable table({"Metric", "Latest", "Typical"});
        table.setHeadingToolTip(0, "Retrieved from profile pod");
        // The second argument lists the columns to draw bold. With {0} the metric's name is bold
        // and the value beside it stays normal, as checked below.
        table.addTextRow({"ACR", "<b>3</b> mg/mmol", "0 - 35"}, {0});
        table.resize(360, 200);
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        QCOMPARE(table.horizontalHeaderItem(0)->toolTip(),
                 QStringLiteral("Retrieved from profile pod"));
        QCOMPARE(table.horizontalHeaderItem(1)->font().weight(), QFont::Bold);
        QCOMPARE(table.item(0, 0)->font().weight(), QFont::Bold);
        QCOMPARE(table.item(0, 1)->font().weight(), QFont::Normal);
        QVERIFY(!(table.item(0, 1)->flags() & Qt::ItemIsEditable));

        // headingRowColor() tells which colour is meant, not what is painted, so a pixel of the
        // drawn table is read too. It lies 4 pixels from the right edge at about half the
        // heading's height.
        const QImage image = table.grab().toImage();
        const QHeaderView *heading = table.horizontalHeader();
        QCOMPARE(image.pixelColor(table.width() - 4, heading->height() / 2 + 1),
                 QColor::fromRgba(0xFFF5EDDE));
        // A cell shows its text as written.
        QCOMPARE(table.item(0, 1)->text(), QStringLiteral("<b>3</b> mg/mmol"));
    }

    void theDataTableHeadingStaysWhileRowsScroll() {
        DataTable table({"Date", "File"});
        // Forty rows cannot fit into 200 pixels, so the table has to scroll.
        for (int i = 0; i < 40; ++i)
            table.addTextRow({QString::number(i), "file.ttl"});
        table.resize(300, 200);
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        table.verticalScrollBar()->setValue(table.verticalScrollBar()->maximum());
        QVERIFY(table.verticalScrollBar()->maximum() > 0);
        QVERIFY(table.horizontalHeader()->isVisible());
        // After scrolling to the end the heading still begins directly inside the frame, which
        // means that it did not move with the rows.
        QCOMPARE(table.horizontalHeader()->geometry().top(), table.frameWidth());
    }

    void aFittedDataTableShowsEveryRow() {
        QWidget page;
        auto *layout = new QVBoxLayout(&page);
        auto *table = new DataTable({"Label", "Answer"});
        // Called while the table is still empty, so its height has to follow rows that are added
        // afterwards.
        table->fitToContents();
        layout->addWidget(table);
        // The stretch takes up the spare height of the page. Without it the layout could give the
        // table more room than its rows need.
        layout->addStretch(1);
        table->addTextRow({"Name", "Anna"});
        page.resize(400, 800);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        const int oneRow = table->height();
        for (int i = 0; i < 9; ++i)
            table->addTextRow({"Tribe", "A long answer that wraps over more than one line in a "
                                        "narrow column of the table"});
        // The nine new rows wrap, so each must be higher than the one-line first row. If that row
        // were 30 pixels, the table would have to grow by more than 270. It is polled because the
        // height follows the layout.
        QTRY_VERIFY_WITH_TIMEOUT(table->height() > oneRow + 9 * table->rowHeight(0), 30000);
        // A maximum of 0 means that no row is hidden behind a scroll bar.
        QCOMPARE(table->verticalScrollBar()->maximum(), 0);
        int rows = 0;
        for (int row = 0; row < table->rowCount(); ++row)
            rows += table->rowHeight(row);
        // The height must match exactly: the heading plus the real height of each row, with no gap
        // below the last one.
        QCOMPARE(table->height(), table->horizontalHeader()->sizeHint().height() + rows);
    }

    // A drop-down narrower than its text, as on a phone, lets the page keep
    // the window's width: the closed box ends the text with "…" and holds it
    // whole as its tooltip, and the open list shows every option whole (or
    // holds it as the option's tooltip where the screen is too narrow).
    void aDropDownElidesWhatDoesNotFit_data() {
        // A current index of -1 stands for no choice made, in which case the box shows the hint
        // instead of an option.
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("current");
        QTest::addColumn<QString>("hint");
        const QString option = "Ex-smoker quit 12 months or more ago, some while before the "
                               "last visit";
        const QString question = "In the last six months, how many times have you seen a "
                                 "health provider about your health?";
        // Forty joined words come to 349 characters, far more than a 414-pixel screen can show on
        // one line.
        QStringList words;
        for (int i = 0; i < 40; ++i)
            words.append(QStringLiteral("answer%1").arg(i));
        QTest::newRow("a long option") << QStringList{"Yes", option} << 1 << QString();
        QTest::newRow("a short option") << QStringList{"Yes", option} << 0 << QString();
        QTest::newRow("a long hint") << QStringList{"None", "2"} << -1 << question;
        QTest::newRow("an option wider than the screen")
            << QStringList{"Yes", words.join(u' ')} << 1 << QString();
    }
    void aDropDownElidesWhatDoesNotFit() {
        QFETCH(QStringList, options);
        QFETCH(int, current);
        QFETCH(QString, hint);
        KitWindow window(414);
        auto *column = new QVBoxLayout(window.page);
        auto *row = new QHBoxLayout;
        row->addWidget(new QLabel(QStringLiteral("Smoking Status"), window.page));
        auto *box = new ChoiceBox(window.page);
        box->addItems(options);
        box->setPlaceholderText(hint);
        // Comes after addItems because the index refers to options already in the box; for -1 it
        // makes sure that none is selected, so the hint shows.
        box->setCurrentIndex(current);
        // The stretch of 1 gives the box whatever width the label leaves over.
        row->addWidget(box, 1);
        column->addLayout(row);
        column->addStretch(1);
        window.widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window.widget));
        settle();
        // A box that insisted on the full width of its text would push the window beyond 414
        // pixels.
        QCOMPARE(window.widget.width(), 414);
        QVERIFY(box->geometry().right() < window.page->width());
        const QString whole = current < 0 ? hint : options.at(current);
        // An empty text means that no fault was found. Comparing, where a plain check would do,
        // puts the fault's description into the failure message.
        QCOMPARE(closedTextFault(box, whole), QString());
        // Among the rows, index 0 is "Yes", which fits; the long options and the long hint must
        // end in "…".
        QCOMPARE(box->shownText().endsWith(u'…'), current != 0);
        QCOMPARE(optionsCutInTheList(box), QStringList());
        // Wider, a text that fits is drawn whole and needs no tooltip.
        window.widget.resize(1200, 873);
        settle();
        QCOMPARE(closedTextFault(box, whole), QString());
        // Even at 1200 pixels the 349-character option may be cut, so the test does not assume
        // that the text fits. It asks that the tooltip be empty exactly when the text is shown
        // whole.
        QCOMPARE(box->toolTip().isEmpty(), box->shownText() == whole);
    }

    // A sideways drag across a tab's page asks for the next tab (to the left)
    // or the one before (to the right). A drag that goes more up or down, a
    // short one, one on a text field, or one from a drawer's edge asks for
    // none; on a part that scrolls sideways the drag moves that part, and
    // asks for a tab only where the part is at its end already.
    void aSidewaysDragChangesTheTab_data() {
        // In the step column 1 is the next tab, -1 the one before and 0 no change; scrolled is how
        // far the wide part's bar must move, in pixels.
        QTest::addColumn<Pointer>("pointer");
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<bool>("wideAtItsEnd");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("scrolled");
        QTest::newRow("left across the page")
            << Pointer::Mouse << QPoint(300, 500) << QPoint(100, 500) << false << 1 << 0;
        // The drag also rises by 40 pixels over its 200 sideways, so a slightly slanted one still
        // counts.
        QTest::newRow("right across the page")
            << Pointer::Mouse << QPoint(100, 520) << QPoint(300, 480) << false << -1 << 0;
        QTest::newRow("finger to the left")
            << Pointer::Touch << QPoint(350, 600) << QPoint(150, 630) << false << 1 << 0;
        // 60 pixels sideways is too little to change the tab.
        QTest::newRow("short") << Pointer::Mouse << QPoint(300, 500) << QPoint(240, 500) << false
                               << 0 << 0;
        // It moves 120 pixels sideways but 300 up, so it counts as a vertical drag although 120 is
        // twice the length of the short one above.
        QTest::newRow("up the page")
            << Pointer::Mouse << QPoint(200, 750) << QPoint(320, 450) << false << 0 << 0;
        // The field covers x from 20 to 319 and y from 250 to 279, so the drag begins inside it.
        // Its 260 pixels would otherwise be ample for a change.
        QTest::newRow("on a text field")
            << Pointer::Mouse << QPoint(300, 265) << QPoint(40, 265) << false << 0 << 0;
        QTest::newRow("from the drawer's edge")
            << Pointer::Mouse << QPoint(5, 500) << QPoint(300, 500) << false << 0 << 0;
        // The wide part fills the top 200 pixels, so y = 100 lies on it. Its bar follows the drag
        // one to one: 300 - 100 = 200.
        QTest::newRow("left on the wide part")
            << Pointer::Mouse << QPoint(300, 100) << QPoint(100, 100) << false << 0 << 200;
        QTest::newRow("finger left on the wide part")
            << Pointer::Touch << QPoint(300, 100) << QPoint(150, 100) << false << 0 << 150;
        // The bar stands at 0 and cannot go lower, so the drag is passed on as a wish for the tab
        // before.
        QTest::newRow("right on the wide part at its start")
            << Pointer::Mouse << QPoint(100, 100) << QPoint(300, 100) << false << -1 << 0;
        // The same drag as "left on the wide part", but with the bar already at its maximum, so it
        // changes the tab.
        QTest::newRow("left on the wide part at its end")
            << Pointer::Mouse << QPoint(300, 100) << QPoint(100, 100) << true << 1 << 0;
    }
    void aSidewaysDragChangesTheTab() {
        QFETCH(Pointer, pointer);
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        QFETCH(bool, wideAtItsEnd);
        QFETCH(int, step);
        QFETCH(int, scrolled);
        QWidget window;
        window.resize(414, 873);
        auto *frame = new QWidget(&window);
        frame->setGeometry(window.rect());
        // The drawer belongs to the frame around the swipe area, so both could react to a drag
        // from the left edge; the edge row checks that the drawer gets it.
        carryDrawer(frame, [] { return new QWidget; });
        auto *area = new QWidget(frame);
        // Frame, area and wide part all start at the window's corner, so the points in the table
        // can be read straight against the geometry set here.
        area->setGeometry(frame->rect());
        auto *wide = new QScrollArea(area);
        wide->setGeometry(0, 0, 414, 200);
        auto *table = new QWidget;
        table->resize(1400, 180);
        wide->setWidget(table);
        auto *field = new QLineEdit(QStringLiteral("a text"), area);
        field->setGeometry(20, 250, 300, 30);
        TabSwipe swipe(area);
        QSignalSpy swiped(&swipe, &TabSwipe::swiped);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QScrollBar *bar = wide->horizontalScrollBar();
        // The content is 1400 wide in a view of about 414, leaving close to 986 to scroll. A drag
        // of 200 pixels can then move the part by its full length without reaching the end.
        QVERIFY(bar->maximum() > 400);
        const int start = wideAtItsEnd ? bar->maximum() : 0;
        // Set after the window is exposed, because the bar's range is known only once the part has
        // been laid out.
        bar->setValue(start);

        dragOver(area, from, to, pointer);
        // One drag must give exactly one signal, however many move events it consists of.
        QCOMPARE(swiped.count(), step == 0 ? 0 : 1);
        if (step != 0)
            QCOMPARE(swiped.first().first().toInt(), step);
        // Measured from the starting value, so that at either end of the part it also shows that
        // the bar stayed put.
        QCOMPARE(bar->value(), start + scrolled);
        // A drag over the field may select text but must not change it.
        QCOMPARE(field->text(), QStringLiteral("a text"));
        // Among the rows, the edge drag alone starts left of x = 20, so the drawer must be out
        // there and absent in the others.
        QCOMPARE(shownDrawer(frame) != nullptr, from.x() < 20);
    }
};

// Supplies main() and the QApplication that initTestCase relies on. The moc output is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestKitControls)
#include "test_kit_controls.moc"
