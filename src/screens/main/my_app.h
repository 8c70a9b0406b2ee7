#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace plovar {

class Navigator;

// From now on the debug lines of every logging category are off, unless the
// usual logging rules of the environment (QT_LOGGING_RULES, QT_LOGGING_CONF)
// turn them on; info lines, warnings and errors still reach the console.
void silenceDebugPrint();

// The window set-up: out of full screen, maximised or minimised, 414 by 873,
// always on top, titled "PLOVAR Patient", shown; once the window system has
// shown it, it is given the focus and taken off always-on-top.
void setUpWindow(QWidget *window);

// The top-level app: the one window, whose route stack starts on the login
// screen. Every later screen is reached by replacing routes.
class MyApp : public QObject {
    Q_OBJECT
public:
    explicit MyApp(QObject *parent = nullptr);
    ~MyApp() override;

    QWidget *window() const { return m_window; }
    Navigator *navigator() const { return m_navigator; }

    // Opens the login screen and sets up the window; over the login screen,
    // a notice when a key change did not finish on this device. From then on
    // the patient is told once of a server whose writes cannot carry a version.
    void start();

private:
    QPointer<QWidget> m_window;
    Navigator *m_navigator;
};

} // namespace plovar
