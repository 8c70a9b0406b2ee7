/*
 * Styles table views and can keep a text table exactly as tall as its rows. Text rows enter
 * through addTextRow, which hands each cell to setCellText. After the first call of fitToContents,
 * model changes go to scheduleFit, which queues one updateFit for the whole batch, while a resize
 * measures at once. Two flags carry this state: m_fit switches the height keeping on, and
 * m_fitPending marks a queued measurement that is still wanted.
 */
#include "widgets/data_table.h"

#include "constants/colours.h"
#include "widgets/shared_controls.h"

#include <QHeaderView>
#include <QScrollBar>

namespace plovar {

void applyDataTableLook(QTableView *view) {
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setFocusPolicy(Qt::NoFocus);
    view->setShowGrid(false);
    view->setFrameShape(QFrame::NoFrame);
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Hiding this header only removes the row numbers: it still governs the row heights, which the
    // DataTable constructor sets through it.
    view->verticalHeader()->hide();
    QHeaderView *heading = view->horizontalHeader();
    heading->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    heading->setHighlightSections(false);
    heading->setSectionsClickable(false);
    // The name has the form #rrggbb, without alpha, and the one arg() below fills both %1 places
    // with it.
    const QString panel = DataTable::headingRowColor().name();
    view->setStyleSheet(QStringLiteral("QTableView { background: white; color: black; }"
                                       "QTableView::item { border-bottom: 1px solid #D6D6D6; }"
                                       "QHeaderView { background: %1; }"
                                       "QHeaderView::section, QHeaderView::section:hover, "
                                       "QHeaderView::section:pressed, QHeaderView::section:checked, "
                                       "QHeaderView::section:disabled { background: %1; "
                                       "color: black; border: none; padding: 10px 3px; "
                                       "font-weight: bold; }")
                            .arg(panel));
}

DataTable::DataTable(const QStringList &headings, QWidget *parent)
    : QTableWidget(0, int(headings.size()), parent) {
    setObjectName(QStringLiteral("dataTable"));
    applyDataTableLook(this);
    // Long text wraps instead of ending in dots, so the rows have to follow their contents, with
    // 36 pixels as the least height.
    setWordWrap(true);
    setTextElideMode(Qt::ElideNone);
    verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    verticalHeader()->setMinimumSectionSize(36);
    // The columns share the table's width, so a narrower table wraps more text and its rows grow.
    horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    for (int column = 0; column < headings.size(); ++column) {
        auto *item = new QTableWidgetItem(headings.at(column));
        QFont font = item->font();
        font.setWeight(QFont::Bold);
        item->setFont(font);
        item->setForeground(Qt::black);
        setHorizontalHeaderItem(column, item);
    }
}

DataTable::~DataTable() {
    // The model goes after this part of the table: its last signals must not
    // reach it.
    disconnect(model(), nullptr, this, nullptr);
}

QColor DataTable::headingRowColor(QStyle::State) {
    return panelBgColor();
}

int DataTable::addTextRow(const QStringList &cells, const QList<int> &boldColumns) {
    const int row = rowCount();
    insertRow(row);
    // Cells beyond the last column are dropped, and columns without a cell get no item: two cells
    // in a three-column table leave column 2 without one.
    for (int column = 0; column < cells.size() && column < columnCount(); ++column)
        setCellText(row, column, cells.at(column), boldColumns.contains(column));
    return row;
}

void DataTable::setCellText(int row, int column, const QString &text, bool bold) {
    // The table owns its items and deletes the one replaced here, so no pointer to the former item
    // may be kept.
    setItem(row, column, dataCell(text, bold));
}

void DataTable::setHeadingToolTip(int column, const QString &toolTip) {
    if (QTableWidgetItem *item = horizontalHeaderItem(column))
        item->setToolTip(toolTip);
}

void DataTable::fitToContents() {
    // The signals are connected on the first call only; a later call just measures again.
    if (!m_fit) {
        m_fit = true;
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setSizePolicy(sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
        connect(model(), &QAbstractItemModel::rowsInserted, this, &DataTable::scheduleFit);
        connect(model(), &QAbstractItemModel::rowsRemoved, this, &DataTable::scheduleFit);
        connect(model(), &QAbstractItemModel::dataChanged, this, &DataTable::scheduleFit);
    }
    updateFit();
}

int DataTable::columnContentWidth(int column) const {
    return qMax(horizontalHeader()->sectionSizeHint(column), sizeHintForColumn(column));
}

void DataTable::resizeEvent(QResizeEvent *event) {
    QTableWidget::resizeEvent(event);
    // updateFit changes the height and so leads back here; the second pass finds the height
    // already right and stops.
    if (m_fit)
        updateFit();
}

void DataTable::scheduleFit() {
    // Every cell set emits a change: measuring all rows for each would take
    // time that grows with the square of the rows.
    if (m_fitPending)
        return;
    m_fitPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // A resize or a direct call may have measured since this was queued; the cleared flag
            // then saves a second pass.
            if (m_fitPending)
                updateFit();
        },
        Qt::QueuedConnection);
}

void DataTable::updateFit() {
    m_fitPending = false;
    // Wrapped cells need more lines when the columns narrow.
    resizeRowsToContents();
    // A hidden heading row takes no room.
    const QHeaderView *heading = horizontalHeader();
    // With a heading of 38, no frame and two rows of 36, the height comes to 38 + 72 = 110.
    int height = (heading->isHidden()
                      ? 0
                      : qMax(heading->sizeHint().height(), heading->minimumHeight())) +
                 2 * frameWidth();
    for (int row = 0; row < rowCount(); ++row)
        height += rowHeight(row);
    if (height != this->height())
        setFixedHeight(height);
}

} // namespace plovar
