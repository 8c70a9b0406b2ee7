#pragma once

#include <QWidget>

namespace plovar {

// Stands in for a screen that is not part of this build yet. It names the
// page and says so; it never pretends to be the screen.
class PlaceholderPage : public QWidget {
    Q_OBJECT
public:
    // objectName: the screen's class name with a lower-case first letter.
    PlaceholderPage(const QString &screen, const QString &title, const QString &detail,
                    QWidget *parent = nullptr);

    QString screen() const { return m_screen; }

private:
    QString m_screen;
};

} // namespace plovar
