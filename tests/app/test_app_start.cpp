/*
 * Shows a directly constructed main window through the platform's window system and checks that it
 * is exposed, titled as expected and still visible.
 */
#include "screens/main/main_window.h"

#include <QApplication>
#include <QTest>

class TestAppStart : public QObject {
    Q_OBJECT
private slots:
    void windowShowsWithTheAppTitle()
    {
        plovar::MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.windowTitle(), QStringLiteral("PLOVAR Patient"));
        QVERIFY(window.isVisible());
    }
};

QTEST_MAIN(TestAppStart)
#include "test_app_start.moc"
