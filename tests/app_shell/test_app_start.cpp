// Start-up: the window set-up and the silenced debug channel.
#include "screens/main/my_app.h"
#include "utils/navigator.h"
#include "widgets/alert_dialog.h"

#include <models/common/version_notice.h>

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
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
    // the patient is on, however many writes go without one. The notice
    // stays over the moves between pages until the patient closes it; only
    // then it counts as told, and it does not come again.
    void aServerWithoutVersionsIsToldOnce() {
        models::VersionNotice &versions = models::VersionNotice::instance();
        versions.reset();
        MyApp app;
        app.start();
        QVERIFY(QTest::qWaitForWindowExposed(app.window()));
        const QString url =
            QStringLiteral("http://localhost:3000/ann/solid-health/medical/diary.ttl");
        for (int i = 0; i < 3; ++i)
            versions.noteUnconditionalWrite(url);
        Navigator *navigator = app.navigator();
        QTRY_COMPARE(navigator->depth(), 2);
        QTest::qWait(100); // no second notice follows
        QCOMPARE(navigator->depth(), 2);
        QPointer<AlertDialog> notice = qobject_cast<AlertDialog *>(navigator->top());
        QVERIFY(notice);
        QCOMPARE(notice->message(), QString::fromLatin1(models::message::noVersions));

        // A page's dialog and the moves of the pages beneath pass it by.
        auto *pageDialog = new QDialog(navigator->host());
        navigator->showDialog(pageDialog);
        QCOMPARE(navigator->top(), pageDialog);
        navigator->pop();
        QCOMPARE(navigator->top(), notice.data());
        auto *pushed = new QWidget;
        navigator->push(pushed);
        navigator->replaceTop(new QWidget);
        navigator->pop();
        auto *last = new QWidget;
        navigator->resetAll(last);
        QCoreApplication::processEvents();
        QCOMPARE(navigator->routes(), (QList<QWidget *>{last, notice.data()}));
        QVERIFY(notice && notice->isVisible());
        const QString origin = QStringLiteral("http://localhost:3000");
        QVERIFY(!versions.wasTold(origin));

        notice->okButton()->click();
        QTRY_COMPARE(navigator->depth(), 1);
        QVERIFY(versions.wasTold(origin));
        versions.noteUnconditionalWrite(url);
        QTest::qWait(100);
        QCOMPARE(navigator->depth(), 1);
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
