#include "widgets/drawer.h"

#include "constants/colours.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

namespace plovar {

namespace {
constexpr int drawerWidth = 304;
constexpr int pageEdge = 56; // the part of the page left visible on a narrow window
} // namespace

Drawer::Drawer(QWidget *panel, QWidget *page)
    : QWidget(page)
    , m_panel(panel) {
    setObjectName(QStringLiteral("drawer"));
    m_panel->setParent(this);
    if (m_panel->metaObject()->indexOfSignal("closeRequested()") >= 0)
        connect(m_panel, SIGNAL(closeRequested()), this, SLOT(closeDrawer()));
    page->installEventFilter(this);
    hide();
}

void Drawer::openDrawer() {
    fit();
    show();
    raise();
}

void Drawer::closeDrawer() {
    hide();
}

bool Drawer::eventFilter(QObject *watched, QEvent *event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        fit();
    return false;
}

void Drawer::mousePressEvent(QMouseEvent *event) {
    if (!m_panel->geometry().contains(event->position().toPoint()))
        closeDrawer();
}

void Drawer::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), colour(argb::barrier));
}

void Drawer::fit() {
    if (!parentWidget())
        return;
    setGeometry(parentWidget()->rect());
    m_panel->setGeometry(0, 0, qMin(drawerWidth, qMax(0, width() - pageEdge)), height());
}

} // namespace plovar
