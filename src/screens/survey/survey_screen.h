#pragma once

#include "shell/signed_in.h"

#include <QWidget>

class QStackedLayout;

namespace plovar {

class ProfilePage;

// The home page (pages "home" and "editProfile"): it starts the four home
// reads at once, shows the loading view until all have answered, fills the
// clinic's medical data list when it is still empty (once per login), builds
// the profile map, and then shows the profile page. When the reads end in an
// unexpected error it shows an error card instead.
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
    void showFailure(const QString &message);

    MainScreenArgs m_args;
    QStackedLayout *m_stack;
    ProfilePage *m_page = nullptr;
    bool m_failed = false;
};

} // namespace plovar
