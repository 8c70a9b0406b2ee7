#pragma once

#include <QWidget>

namespace plovar {

// A drawer over a page: the panel slides in from the left over a dimmed page;
// a tap on the dimmed part, or the panel's closeRequested() signal where it
// has one (the side menu's close button), closes it.
class Drawer : public QWidget {
    Q_OBJECT
public:
    // Takes the panel; stays hidden until opened.
    Drawer(QWidget *panel, QWidget *page);

    QWidget *panel() const { return m_panel; }
    bool isOpen() const { return isVisible(); }

public slots:
    void openDrawer();
    void closeDrawer();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void fit();

    QWidget *m_panel;
};

} // namespace plovar
