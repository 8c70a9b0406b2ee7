#include "screens/main/my_app.h"

#include "screens/main/key_change_recovery.h"
#include "screens/main/page_table.h"
#include "utils/navigator.h"
#include "utils/shell_log.h"
#include "widgets/alert_dialog.h"

#include <models/common/version_notice.h>

#include <plovar/settings.h>

#include <QEvent>
#include <QLoggingCategory>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWindow>

namespace plovar {

namespace {

// Finishes the set-up once the window system has shown the window: gives it
// the focus and takes it off always-on-top.
class ShownOnce : public QObject {
public:
    explicit ShownOnce(QWidget *window)
        : QObject(window)
        , m_window(window) {
        window->winId(); // makes the native window, whose expose tells us it is shown
        window->windowHandle()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Expose && m_window->windowHandle() == watched &&
            m_window->windowHandle()->isExposed()) {
            watched->removeEventFilter(this);
            QMetaObject::invokeMethod(this, &ShownOnce::finish, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void finish() {
        m_window->activateWindow();
        // setWindowFlag() would hide the window and show it again (it
        // flickers): the widget takes the flags as they are, and the native
        // window is told of them in place.
        const Qt::WindowFlags flags = m_window->windowFlags() & ~Qt::WindowStaysOnTopHint;
        m_window->overrideWindowFlags(flags);
        m_window->windowHandle()->setFlags(flags);
        qCDebug(lcShell) << "window shown";
        deleteLater();
    }

    QWidget *m_window;
};

} // namespace

void silenceDebugPrint() {
    // Rules set here give way to those of the environment (QT_LOGGING_RULES,
    // QT_LOGGING_CONF), which can turn the lines on again.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
}

void setUpWindow(QWidget *window) {
    Qt::WindowStates state = window->windowState();
    state &= ~(Qt::WindowFullScreen | Qt::WindowMaximized | Qt::WindowMinimized);
    window->setWindowState(state);
    window->resize(414, 873);
    window->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    window->setWindowTitle(QString::fromUtf8(settings::appName));
    new ShownOnce(window);
    window->show();
    window->raise();
}

MyApp::MyApp(QObject *parent)
    : QObject(parent) {
    auto *window = new QWidget;
    window->setObjectName(QStringLiteral("appWindow"));
    window->setWindowTitle(QString::fromUtf8(settings::appName));
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    // The pages' least widths do not bind the window: a page that is wider
    // than the window asks (the side menu's frame, from a wide window) takes
    // its narrow frame once it has the width, so a resize reaches its size in
    // one go.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    auto *host = new QStackedWidget(window);
    host->setObjectName(QStringLiteral("routeHost"));
    layout->addWidget(host);
    m_window = window;
    m_navigator = new Navigator(host);
}

MyApp::~MyApp() {
    delete m_window.data();
}

void MyApp::start() {
    QWidget *login = makeLoginScreen();
    m_navigator->resetAll(login);
    setUpWindow(m_window);
    // Finishing a key change needs the pod: the login does it.
    tellOfUnfinishedKeyChange(login);
    // Said at the first write on a server that cannot carry a version, over
    // whatever page the patient is on and the moves that follow (the setup's
    // move to home), until the patient closes it: only then it is told.
    connect(&models::VersionNotice::instance(), &models::VersionNotice::unversionedServer, this,
            [this](const QString &, const QString &origin) {
                auto *notice = new AlertDialog(QStringLiteral("Please note"),
                                               QString::fromLatin1(models::message::noVersions),
                                               true, m_navigator->host());
                notice->setObjectName(QStringLiteral("versionNotice"));
                connect(notice, &QDialog::finished, this,
                        [origin] { models::VersionNotice::instance().markTold(origin); });
                m_navigator->showAppDialog(notice);
            });
}

} // namespace plovar
