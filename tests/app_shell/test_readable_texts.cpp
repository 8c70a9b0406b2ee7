// The shell's own controls at both widths, each text as drawn on its ground:
// 4.5:1 for small text, 3:1 for large (readable_texts.h). The pages are
// measured where their pictures are taken.
#include "components/side_menu.h"
#include "screens/main/bottom_bar.h"
#include "screens/main/login_screen.h"
#include "screens/profile/initial_setup_desktop.h"
#include "utils/theme.h"
#include "widgets/loading_screen.h"
#include "widgets/msg_box.h"

#include "readable_texts.h"

#include <QApplication>
#include <QCursor>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QVBoxLayout>

#include <functional>

using namespace plovar;

namespace {

// The setup form and the side menu are both given this address, and the missing folder in the
// setup row lies under the same pod.
const QString webId = QStringLiteral("http://localhost:3000/alice/profile/card#me");

// Makes the control to look at inside the window.
using Maker = std::function<QWidget *(QWidget *window)>;

} // namespace

// Lets a Maker travel through the test table, whose cells are stored by meta type. The macro
// specialises a Qt template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Maker)

class TestReadableTexts : public QObject {
    Q_OBJECT
private slots:
    // Runs once, before the first row of any test, so the controls are built with the app's theme
    // already set.
    void initTestCase() { applyAppTheme(*qApp); }

    void textStandsOutFromItsGround_data() {
        QTest::addColumn<Maker>("make");
        QTest::addColumn<int>("width");
        QList<std::pair<const char *, Maker>> makers;
        // Each maker runs later, in the test itself, because a widget must be built inside the
        // window of its own row. The window then owns it and deletes it.
        makers.append({"loading panel", [](QWidget *window) {
                           return loadingScreen(window);
                       }});
        for (const char *kind : {"failure", "success", "warning", "help", "acknowledge", "other"}) {
            // The pointer is captured by value, since the lambda runs after this loop has ended.
            // It points to a string literal, which lives as long as the program.
            makers.append({kind, [kind](QWidget *window) {
                               return buildMsgBox(window, QString::fromLatin1(kind),
                                                  "Your New Solid Pod",
                                                  "We need to set up some initial data.");
                           }});
        }
        makers.append({"login", [](QWidget *window) {
                           return new LoginScreen(window);
                       }});
        makers.append({"setup form", [](QWidget *window) {
                           models::MissingResources missing;
                           missing.folders = {
                               QStringLiteral("http://localhost:3000/alice/solid-health/logs")};
                           missing.folderNames = {QStringLiteral("solid-health/logs")};
                           return new InitialSetupDesktop(missing, nullptr, webId, nullptr, window);
                       }});
        makers.append({"bottom bar", [](QWidget *window) {
                           return new BottomBar(0, window);
                       }});
        makers.append({"side menu", [](QWidget *window) {
                           return new SideMenu(nullptr, webId, "initialSetup", false, nullptr,
                                               window);
                       }});
        // Eleven makers at two widths give 22 rows, named like "login, 414" and "login, 1200".
        for (int width : {414, 1200}) {
            for (const auto &[name, make] : std::as_const(makers))
                QTest::addRow("%s, %d", name, width) << make << width;
        }
    }
    void textStandsOutFromItsGround() {
        QFETCH(Maker, make);
        QFETCH(int, width);
        QWidget window;
        window.resize(width, 873);
        auto *layout = new QVBoxLayout(&window);
        // The layout stretches the control to the row's width, less the margins, so the texts wrap
        // as they would in a window that wide.
        layout->addWidget(make(&window));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Layout and paint events still waiting are handled first, so that the measurement sees
        // the settled picture.
        QCoreApplication::processEvents();
        PLOVAR_VERIFY_READABLE(&window);
    }

    // Each item of the bottom bar, the current one and another, at rest, under
    // the pointer and pressed: the shade of those states darkens the ground.
    void bottomBarReadsInEveryState_data() {
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("state");
        for (int item : {0, 1}) {
            for (const char *state : {"rest", "pointer", "pressed"})
                QTest::addRow("%s, %s", item == 0 ? "current" : "other", state)
                    << item << QString::fromLatin1(state);
        }
    }
    void bottomBarReadsInEveryState() {
        QFETCH(int, item);
        QFETCH(QString, state);
        QCursor::setPos(0, 0); // away from where the bar will stand
        QWidget window;
        window.resize(414, 873);
        auto *layout = new QVBoxLayout(&window);
        // The stretch pushes the bar down to the window's lower edge, away from the corner where
        // the pointer was parked.
        layout->addStretch();
        auto *bar = new BottomBar(0, &window);
        layout->addWidget(bar);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        BottomBarItem *target = bar->item(item);
        QCOMPARE(target->isSelected(), item == 0);
        // If the pointer already stood over the item, the "rest" row would measure the hover shade
        // instead.
        QVERIFY(!target->underMouse());
        if (state == "pointer") {
            QTest::mouseMove(target);
            // The hover arrives with an event some time after the move, so it is polled for.
            QTRY_VERIFY_WITH_TIMEOUT(target->underMouse(), 30000);
        } else if (state == "pressed") {
            // A press without a release keeps the item down while its colours are measured.
            QTest::mousePress(target, Qt::LeftButton);
        }
        // A failed check returns from the test early, and the guard releases the button even then.
        // It is declared after the window, so it runs while the item still exists. The rows
        // without a press skip the release.
        const auto release = qScopeGuard([target] {
            if (target->isDown())
                QTest::mouseRelease(target, Qt::LeftButton);
        });
        // Holds for all three states: down in the "pressed" row and up in the other two, so no row
        // measures the wrong shade.
        QCOMPARE(target->isDown(), state == "pressed");
        QCoreApplication::processEvents();
        PLOVAR_VERIFY_READABLE(&window);
    }
};

QTEST_MAIN(TestReadableTexts)
#include "test_readable_texts.moc"
