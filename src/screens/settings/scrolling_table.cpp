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
    m_table->fitToContents();
    setWidget(m_table);
    m_table->installEventFilter(this);
    refit();
}

int ScrollingTable::contentWidth() const {
    int width = 2 * m_table->frameWidth();
    const QHeaderView *header = m_table->horizontalHeader();
    for (int column = 0; column < m_table->columnCount(); ++column) {
        int cells = 0;
        for (int row = 0; row < m_table->rowCount(); ++row)
            cells = qMax(cells,
                         m_table->sizeHintForIndex(m_table->model()->index(row, column)).width());
        width += qMax(header->sectionSizeHint(column), cells + (m_table->showGrid() ? 1 : 0));
    }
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
