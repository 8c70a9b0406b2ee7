// Start-up: the window set-up, the silenced debug channel and the notice of
// a server without versions.
#include "screens/main/my_app.h"
#include "utils/navigator.h"
#include "widgets/alert_dialog.h"

#include <models/common/version_notice.h>

#include <QApplication>
#include <QDialog>
#include <QLoggingCategory>
#include <QProcess>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QWindow>

using namespace plovar;

namespace {

Q_LOGGING_CATEGORY(lcStartTest, "plovar.starttest")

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
    QTRY_VERIFY_WITH_TIMEOUT(!(window->windowFlags() & Qt::WindowStaysOnTopHint), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(window->isVisible(), 30000);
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
        QTRY_VERIFY_WITH_TIMEOUT(!(app.window()->windowFlags() & Qt::WindowStaysOnTopHint), 30000);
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
        QTRY_COMPARE_WITH_TIMEOUT(navigator->depth(), 2, 30000);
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
        QTRY_COMPARE_WITH_TIMEOUT(navigator->depth(), 1, 30000);
        QVERIFY(versions.wasTold(origin));
        versions.noteUnconditionalWrite(url);
        QTest::qWait(100);
        QCOMPARE(navigator->depth(), 1);

        // After a logout, the pod of the next login is on another server that
        // names no versions either: it is told of in its turn, once.
        navigator->resetAll(new QWidget);
        const QString other = QStringLiteral("http://127.0.0.1:3001/bob/solid-health/diary.ttl");
        versions.noteUnconditionalWrite(other);
        versions.noteUnconditionalWrite(other);
        QTRY_COMPARE_WITH_TIMEOUT(navigator->depth(), 2, 30000);
        notice = qobject_cast<AlertDialog *>(navigator->top());
        QVERIFY(notice && notice->isVisible());
        notice->okButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(navigator->depth(), 1, 30000);
        QVERIFY(versions.wasTold(QStringLiteral("http://127.0.0.1:3001")));
        versions.noteUnconditionalWrite(other);
        versions.noteUnconditionalWrite(url);
        QTest::qWait(100);
        QCOMPARE(navigator->depth(), 1);
    }

    // The lines this process writes once start-up has silenced the debug
    // channel: run as a child, whose environment the parent sets.
    void linesOfASilencedStart() {
        if (!qEnvironmentVariableIsSet("PLOVAR_SILENCED_CHILD"))
            QSKIP("run by debugLinesAreOffUnlessTheRulesTurnThemOn");
        silenceDebugPrint();
        qCDebug(lcStartTest) << "a debug line";
        qCInfo(lcStartTest) << "an info line";
        qCWarning(lcStartTest) << "a warning line";
        qDebug("a plain debug print");
    }

    // Start-up turns debug lines off; the environment's logging rules turn
    // them on again, as they do for any Qt program.
    void debugLinesAreOffUnlessTheRulesTurnThemOn_data() {
        QTest::addColumn<QString>("rules"); // "-": none set
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("no rules") << "-" << QStringList{"an info line", "a warning line"};
        QTest::newRow("debug of the app on")
            << "plovar.*.debug=true"
            << QStringList{"a debug line", "an info line", "a warning line"};
        QTest::newRow("everything on")
            << "*=true"
            << QStringList{"a debug line", "an info line", "a warning line", "a plain debug print"};
    }
    void debugLinesAreOffUnlessTheRulesTurnThemOn() {
        QFETCH(QString, rules);
        QFETCH(QStringList, shown);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PLOVAR_SILENCED_CHILD"), QStringLiteral("1"));
        env.remove(QStringLiteral("QT_LOGGING_CONF"));
        if (rules == QLatin1String("-"))
            env.remove(QStringLiteral("QT_LOGGING_RULES"));
        else
            env.insert(QStringLiteral("QT_LOGGING_RULES"), rules);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {"linesOfASilencedStart"});
        QVERIFY(child.waitForFinished(60000));
        const QString output = QString::fromUtf8(child.readAll());
        QCOMPARE(child.exitCode(), 0);
        QStringList written;
        for (const char *line :
             {"a debug line", "an info line", "a warning line", "a plain debug print"}) {
            if (output.contains(QLatin1String(line)))
                written.append(QLatin1String(line));
        }
        QCOMPARE(written, shown);
    }
};

QTEST_MAIN(TestAppStart)
#include "test_app_start.moc"
