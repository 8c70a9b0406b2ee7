#include "screens/settings/scrolling_table.h"

#include "widgets/data_table.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>

namespace plovar {

ScrollingTable::ScrollingTable(DataTable *table, QWidget *parent)
    : QScrollArea(parent)
    , m_table(table) {
    setObjectName(QStringLiteral("scrollingTable"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setWordWrap(false);
    // This area scrolls sideways, never the table inside it.
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->fitToContents();
    setWidget(m_table);
    m_table->installEventFilter(this);
    refit();
}

int ScrollingTable::contentWidth() const {
    int width = 2 * m_table->frameWidth();
    for (int column = 0; column < m_table->columnCount(); ++column)
        width += m_table->columnContentWidth(column);
    return width;
}

void ScrollingTable::refit() {
    if (m_fitting)
        return;
    m_fitting = true;
    const int available = viewport()->width() > 0 ? width() : contentWidth();
    const int needed = contentWidth();
    m_table->setFixedWidth(qMax(available, needed));
    const int bar = needed > available ? horizontalScrollBar()->sizeHint().height() : 0;
    setFixedHeight(m_table->height() + bar);
    m_fitting = false;
}

bool ScrollingTable::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_table && event->type() == QEvent::Resize)
        refit();
    return QScrollArea::eventFilter(watched, event);
}

void ScrollingTable::resizeEvent(QResizeEvent *event) {
    QScrollArea::resizeEvent(event);
    refit();
}

} // namespace plovar
