#pragma once

#include "shell/signed_in.h"

#include <QPointer>
#include <QWidget>

#include <exception>

class QStackedLayout;

namespace plovar {

class ProfilePage;

// The home page (pages "home" and "editProfile"): it starts the four home
// reads at once, shows the loading view until all have answered, fills the
// clinic's medical data list when it is still empty (once per login), builds
// the profile map, and then shows the profile page. When a read fails it
// shows the read error card with the reason and "Try again" (or, when the
// login has expired, the login-again screen). The side menu is its drawer.
class SurveyScreen : public QWidget {
    Q_OBJECT
public:
    explicit SurveyScreen(MainScreenArgs args, QWidget *parent = nullptr);

    // The profile page, once the reads have answered.
    ProfilePage *profilePage() const { return m_page; }
    bool failed() const { return m_failed; }

signals:
    // The profile page is shown.
    void profileShown();

private:
    void load();
    void showFailure(const std::exception_ptr &failure);

    MainScreenArgs m_args;
    QStackedLayout *m_stack;
    QWidget *m_loading = nullptr;
    QPointer<QWidget> m_failure;
    ProfilePage *m_page = nullptr;
    bool m_failed = false;
};

} // namespace plovar
