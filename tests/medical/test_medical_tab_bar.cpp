// The medical page's tab bar at the narrow and the wide window: every tab
// can be brought into view by the bar's own arrows, and then shows its whole
// label where a tap reaches it. A swipe across the page changes the tab, and
// the page stands in a box of the window's height. The page in the app's
// window as it is resized: the size asked for at once, and the page as the
// patient left it.
#include "shell_fixture.h"

#include "medical/medical_tabs.h"
#include "screens/main/main_screen.h"
#include "screens/main/my_app.h"
#include "utils/navigator.h"
#include "utils/theme.h"
#include "widgets/window_box.h"

#include <models/providers/app_state.h>

#include "drag.h"
#include "readable_texts.h"
#include "screenshots.h"

#include <QApplication>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <models/providers/app_state.h>

#include <set>

using namespace plovar;

namespace {

struct Window {
    Window(int width, int current) {
        widget.resize(width, 873);
        auto *layout = new QVBoxLayout(&widget);
        layout->setContentsMargins(0, 0, 0, 0);
        bar = new MedicalTabBar(current, &widget);
        layout->addWidget(bar);
        layout->addStretch();
        widget.show();
    }
    QWidget widget;
    MedicalTabBar *bar;
};

// The medical page alone in a window, not signed in: every tab's page says
// it could not read its files.
struct Page {
    Page() {
        widget.resize(414, 873);
        auto *layout = new QVBoxLayout(&widget);
        layout->setContentsMargins(0, 0, 0, 0);
        tabs =
            new MedicalTabs(nullptr, QStringLiteral("http://localhost:3000/alice/profile/card#me"),
                            nullptr, &widget);
        layout->addWidget(tabs);
        widget.show();
    }
    QWidget widget;
    MedicalTabs *tabs;
};

// The tabs whose label is drawn whole inside the window, each where a tap
// at the label's middle reaches that tab and nothing over it.
std::set<int> tabsShownWhole(Window &window) {
    const test::DrawnPage page = test::drawPage(&window.widget);
    std::set<int> whole;
    for (int i = 0; i < MedicalTabs::tabLabels().size(); ++i) {
        QToolButton *tab = window.bar->tab(i);
        const double advance = tab->fontMetrics().horizontalAdvance(tab->text());
        for (const test::DrawnText &text : page.texts) {
            const QRect rect = text.rect.toAlignedRect();
            if (text.text == MedicalTabs::tabLabels().at(i) && text.rect.width() >= advance - 1 &&
                window.widget.rect().contains(rect) && window.widget.childAt(rect.center()) == tab)
                whole.insert(i);
        }
    }
    return whole;
}

QToolButton *arrow(Window &window, const char *name) {
    auto *button = window.widget.findChild<QToolButton *>(QLatin1String(name));
    return button && button->isVisible() && button->isEnabled() ? button : nullptr;
}

} // namespace

class TestMedicalTabBar : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { applyAppTheme(*qApp); }

    void everyTabIsReachedAndShownWhole_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("current");
        for (int width : {414, 1200}) {
            for (int current : {0, 4})
                QTest::addRow("%d, on %s", width, qPrintable(MedicalTabs::tabKeys().at(current)))
                    << width << current;
        }
    }
    void everyTabIsReachedAndShownWhole() {
        QFETCH(int, width);
        QFETCH(int, current);
        Window window(width, current);
        QVERIFY(QTest::qWaitForWindowExposed(&window.widget));
        QCoreApplication::processEvents();
        // The tabs never make the window wider than it is.
        QCOMPARE(window.widget.width(), width);
        QCOMPARE(window.bar->width(), width);
        QCOMPARE(window.bar->scrollsSideways(), width < 650);
        // The tab the bar opens on is in view.
        std::set<int> reached = tabsShownWhole(window);
        QVERIFY(reached.count(current));
        PLOVAR_VERIFY_READABLE(&window.widget);
        // The arrows name what they do, as tooltips too.
        QCOMPARE(window.bar->backArrow()->toolTip(), QStringLiteral("Earlier tabs"));
        QCOMPARE(window.bar->forwardArrow()->toolTip(), QStringLiteral("Later tabs"));
        // Back to the start, then on to the end, by the arrows alone.
        const int tabs = int(MedicalTabs::tabKeys().size());
        for (const char *name : {"tabsBack", "tabsForward"}) {
            for (int step = 0; step < tabs; ++step) {
                QToolButton *button = arrow(window, name);
                if (!button)
                    break;
                const std::set<int> before = tabsShownWhole(window);
                QTest::mouseClick(button, Qt::LeftButton);
                QCoreApplication::processEvents();
                const std::set<int> after = tabsShownWhole(window);
                QVERIFY2(after != before, name); // each tap brings in another tab
                reached.insert(after.begin(), after.end());
                PLOVAR_VERIFY_READABLE(&window.widget);
            }
            QVERIFY2(!arrow(window, name), name); // no arrow is left to tap
        }
        QCOMPARE(reached.size(), std::size_t(tabs));
        // A wide window shows them all at once, with no arrows.
        if (width >= 650)
            QCOMPARE(tabsShownWhole(window).size(), std::size_t(tabs));
        // At the end of the tabs, the last one can be tapped.
        QSignalSpy chosen(window.bar, &MedicalTabBar::tabChosen);
        QTest::mouseClick(window.bar->tab(tabs - 1), Qt::LeftButton);
        QCOMPARE(chosen.count(), 1);
        QVERIFY(tabsShownWhole(window).count(tabs - 1));
    }

    // A notch of the wheel brings in the next tabs, and one the other way the
    // earlier ones; a touchpad's small steps add up to a notch.
    void theWheelBringsInTheOtherTabs() {
        Window window(414, 0);
        QVERIFY(QTest::qWaitForWindowExposed(&window.widget));
        QCoreApplication::processEvents();
        const std::set<int> start = tabsShownWhole(window);
        QVERIFY(start.count(0) && !start.count(4));
        const auto turn = [&](int delta) {
            const QPointF at(window.bar->width() / 2.0, window.bar->height() / 2.0);
            QWheelEvent wheel(at, window.bar->mapToGlobal(at), QPoint(), QPoint(0, delta),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(window.bar, &wheel);
            QCoreApplication::processEvents();
        };
        for (int i = 0; i < 3; ++i)
            turn(-40);
        QVERIFY(tabsShownWhole(window).count(4));
        turn(120);
        QCOMPARE(tabsShownWhole(window), start);
    }

    // The app's window made narrower in one go, as a window manager does,
    // is at once as narrow as asked, and wider again at once; the sections
    // the patient opened stay open.
    void aResizeReachesItsSizeAndLeavesTheSectionsOpen() {
        models::AppState::instance().setMedicalTabIndex(1);
        MyApp app;
        app.start();
        QWidget *window = app.window();
        window->resize(1200, 873);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        app.navigator()->resetAll(new MainScreen(
            test::signedIn("healthdata", test::makeAuth(QDateTime::currentDateTimeUtc().addSecs(3600)))));
        auto *main = qobject_cast<MainScreen *>(app.navigator()->top());
        QVERIFY(main);
        auto *tabs = qobject_cast<MedicalTabs *>(main->pageScreen());
        QVERIFY(tabs);
        MedicalScreen *page = tabs->currentPage();
        QVERIFY(page);
        QTRY_VERIFY_WITH_TIMEOUT(page->errorLabel(),
                                 30000); // no pod behind this login: its read fails
        const auto at = [](int days) {
            return QDateTime::currentDateTimeUtc().addDays(days).toString("yyyy-MM-ddTHH:mm:ss");
        };
        page->loadedScreen({QStringLiteral("@prefix c: <https://clinic.example/data#>.\n"
                                           "@prefix o: <https://clinic.example/onto#>.\n") +
                                "c:AppointmentEntry-1 o:dateTime \"" + at(10) +
                                "\"; o:location \"Main clinic\".\n"
                                "c:AppointmentEntry-2 o:dateTime \"" + at(90) +
                                "\"; o:location \"Main clinic\".\n"
                                "c:AppointmentEntry-3 o:dateTime \"" + at(-30) +
                                "\"; o:location \"Old clinic\".\n",
                            {}, {}, {}});
        QTRY_VERIFY_WITH_TIMEOUT(page->content(), 30000);
        const QList<QToolButton *> toggles = page->findChildren<QToolButton *>("sectionToggle");
        QCOMPARE(toggles.size(), 2);
        for (QToolButton *toggle : toggles)
            QTest::mouseClick(toggle, Qt::LeftButton);
        QCoreApplication::processEvents();
        const auto sectionsOpen = [&] {
            for (QToolButton *toggle : toggles) {
                if (!toggle->isChecked())
                    return false;
            }
            return page->findChild<QWidget *>("appointment_AppointmentEntry-2")->isVisible() &&
                   page->findChild<QWidget *>("pastAppointment_AppointmentEntry-3")->isVisible();
        };
        QVERIFY(sectionsOpen());
        for (const int width : {414, 1200, 414}) {
            window->resize(width, 873);
            QCOMPARE(window->width(), width);
            QCoreApplication::processEvents();
            QCOMPARE(window->width(), width);
            QCOMPARE(tabs->currentPage(), page);
            QVERIFY2(sectionsOpen(), qPrintable(QString::number(width)));
        }
        models::AppState::instance().setMedicalTabIndex(0);
    }

    // Pictures of the bar for people to look at: at 414 one for each tap of
    // the forward arrow, at 1200 the whole bar.
    void screenshots_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("414") << 414;
        QTest::newRow("1200") << 1200;
    }
    void screenshots() {
        QFETCH(int, width);
        Window window(width, 1);
        QVERIFY(QTest::qWaitForWindowExposed(&window.widget));
        QCoreApplication::processEvents();
        for (int step = 0;; ++step) {
            const QImage image = window.bar->grab().toImage();
            test::saveScreenshot(image, PLOVAR_SCREENSHOT_DIR,
                                 QStringLiteral("medical_tab_bar_%1_%2.png").arg(width).arg(step));
            QToolButton *forward = arrow(window, "tabsForward");
            if (!forward || step > 5)
                break;
            QTest::mouseClick(forward, Qt::LeftButton);
            QCoreApplication::processEvents();
        }
    }

    // A sideways swipe across the tab's page moves to the next tab or the one
    // before; a drag up the page or a short one keeps the tab, and there is no
    // tab past the ends. Only a tap keeps the tab for the next visit.
    void aSwipeAcrossThePageChangesTheTab() {
        models::AppState &state = models::AppState::instance();
        state.setMedicalTabIndex(3);
        const auto tabBack = qScopeGuard([&state] { state.setMedicalTabIndex(0); });
        Page page;
        QVERIFY(QTest::qWaitForWindowExposed(&page.widget));
        QWidget *pages = page.tabs->pageScroll();
        const auto shown = [&page] {
            const int index = page.tabs->tabBar()->currentIndex();
            return page.tabs->currentPage()->tabKey() == MedicalTabs::tabKeys().at(index) ? index
                                                                                           : -1;
        };
        QCOMPARE(shown(), 3);
        test::dragOver(pages, QPoint(350, 300), QPoint(100, 320));
        QCOMPARE(shown(), 4);
        test::dragOver(pages, QPoint(350, 300), QPoint(150, 300), test::Pointer::Touch);
        QCOMPARE(shown(), 4);
        test::dragOver(pages, QPoint(100, 300), QPoint(350, 300));
        QCOMPARE(shown(), 3);
        test::dragOver(pages, QPoint(200, 500), QPoint(260, 150));
        test::dragOver(pages, QPoint(300, 300), QPoint(250, 300));
        QCOMPARE(shown(), 3);
        for (int step = 0; step < 4; ++step)
            test::dragOver(pages, QPoint(100, 300), QPoint(350, 300), test::Pointer::Touch);
        QCOMPARE(shown(), 0);
        test::dragOver(pages, QPoint(100, 300), QPoint(350, 300));
        QCOMPARE(shown(), 0);

        // The swipes kept nothing: the next visit opens on the tab last tapped.
        QCOMPARE(state.medicalTabIndex(), 3);
        Page again;
        QCOMPARE(again.tabs->tabBar()->currentIndex(), 3);
    }

    // The tab's page stands in a vertical scroll view, in a box of the
    // window's height less 190, which follows the window.
    void thePageBoxFollowsTheWindowHeight() {
        Page page;
        QVERIFY(QTest::qWaitForWindowExposed(&page.widget));
        QCOMPARE(page.tabs->pageScroll()->widget(), page.tabs->pageBox());
        QVERIFY(page.tabs->pageBox()->isAncestorOf(page.tabs->currentPage()));
        for (int height : {873, 640, 1000}) {
            page.widget.resize(414, height);
            QTRY_COMPARE_WITH_TIMEOUT(page.tabs->pageBox()->height(), height - 190, 30000);
            QCOMPARE(page.tabs->currentPage()->height(), height - 190);
        }
    }
};

QTEST_MAIN(TestMedicalTabBar)
#include "test_medical_tab_bar.moc"
