// Start-up: the window set-up and the silenced debug channel.
#include "screens/main/my_app.h"
#include "utils/navigator.h"
#include "widgets/alert_dialog.h"

#include <models/common/version_notice.h>

#include <QApplication>
#include <QTest>
#include <QWindow>

using namespace plovar;

namespace {

QStringList captured;
void capture(QtMsgType type, const QMessageLogContext &, const QString &message) {
    captured.append(QString::number(type) + QLatin1Char(':') + message);
}

// Counts how often a widget is shown and hidden.
class ShowCounter : public QObject {
public:
    int shown = 0;
    int hidden = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Show)
            ++shown;
        else if (event->type() == QEvent::Hide)
            ++hidden;
        return false;
    }
};

void verifyNormalWindow(QWidget *window) {
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // Taken off always-on-top once shown.
    QTRY_VERIFY(!(window->windowFlags() & Qt::WindowStaysOnTopHint));
    QTRY_VERIFY(window->isVisible());
    QCOMPARE(window->size(), QSize(414, 873));
    QCOMPARE(window->windowState(), Qt::WindowNoState);
    QCOMPARE(window->windowTitle(), QStringLiteral("PLOVAR Patient"));
}

} // namespace

class TestAppStart : public QObject {
    Q_OBJECT
private slots:
    void windowAfterStart() {
        MyApp app;
        app.start();
        verifyNormalWindow(app.window());
        // The route stack starts on the login screen.
        QCOMPARE(app.navigator()->depth(), 1);
        QCOMPARE(app.navigator()->top()->objectName(), QStringLiteral("loginScreen"));
    }

    void windowIsShownOnce() {
        MyApp app;
        ShowCounter counter;
        app.window()->installEventFilter(&counter);
        app.start();
        QVERIFY(QTest::qWaitForWindowExposed(app.window()));
        QWindow *const native = app.window()->windowHandle();
        QTRY_VERIFY(!(app.window()->windowFlags() & Qt::WindowStaysOnTopHint));
        // The window system was told too, and the window stayed as it was:
        // never hidden, not made again.
        QVERIFY(!(app.window()->windowHandle()->flags() & Qt::WindowStaysOnTopHint));
        QCOMPARE(app.window()->windowHandle(), native);
        QCOMPARE(counter.shown, 1);
        QCOMPARE(counter.hidden, 0);
        QVERIFY(app.window()->isVisible());
    }

    void restoredWindowStatesEndNormal_data() {
        QTest::addColumn<int>("state");
        QTest::newRow("maximised") << int(Qt::WindowMaximized);
        QTest::newRow("minimised") << int(Qt::WindowMinimized);
        QTest::newRow("full screen") << int(Qt::WindowFullScreen);
    }
    void restoredWindowStatesEndNormal() {
        QFETCH(int, state);
        QWidget window;
        window.setWindowState(Qt::WindowStates(state));
        window.show();
        setUpWindow(&window);
        verifyNormalWindow(&window);
    }

    // A server whose reads bring no version is told of once, over the page
    // the patient is on, however many writes go without one.
    void aServerWithoutVersionsIsToldOnce() {
        models::VersionNotice::instance().reset();
        MyApp app;
        app.start();
        QVERIFY(QTest::qWaitForWindowExposed(app.window()));
        for (int i = 0; i < 3; ++i)
            models::VersionNotice::instance().noteUnconditionalWrite(
                QStringLiteral("http://localhost:3000/ann/solid-health/medical/diary.ttl"));
        QTRY_COMPARE(app.navigator()->depth(), 2);
        QTest::qWait(100); // no second notice follows
        QCOMPARE(app.navigator()->depth(), 2);
        auto *notice = qobject_cast<AlertDialog *>(app.navigator()->top());
        QVERIFY(notice);
        QCOMPARE(notice->message(), QString::fromLatin1(models::message::noVersions));
    }

    void debugChannelIsSilenced() {
        captured.clear();
        qInstallMessageHandler(capture);
        silenceDebugPrint();
        qDebug("a debug print");
        qInfo("an info line");
        qWarning("a warning");
        qInstallMessageHandler(nullptr);
        QCOMPARE(captured.size(), 2);
        QVERIFY(captured[0].endsWith(QStringLiteral("an info line")));
        QVERIFY(captured[1].endsWith(QStringLiteral("a warning")));
    }
};

QTEST_MAIN(TestAppStart)
#include "test_app_start.moc"
