#include "widgets/data_table.h"

#include "constants/colours.h"
#include "widgets/shared_controls.h"

#include <QHeaderView>
#include <QScrollBar>

namespace plovar {

DataTable::DataTable(const QStringList &headings, QWidget *parent)
    : QTableWidget(0, int(headings.size()), parent) {
    setObjectName(QStringLiteral("dataTable"));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setShowGrid(false);
    setWordWrap(true);
    setTextElideMode(Qt::ElideNone);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    verticalHeader()->setMinimumSectionSize(36);

    QHeaderView *heading = horizontalHeader();
    heading->setSectionResizeMode(QHeaderView::Stretch);
    heading->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    heading->setHighlightSections(false);
    heading->setSectionsClickable(false);
    for (int column = 0; column < headings.size(); ++column) {
        auto *item = new QTableWidgetItem(headings.at(column));
        QFont font = item->font();
        font.setWeight(QFont::Bold);
        item->setFont(font);
        item->setForeground(Qt::black);
        setHorizontalHeaderItem(column, item);
    }
    const QString panel = headingRowColor().name();
    setStyleSheet(QStringLiteral("QTableWidget { background: white; color: black; }"
                                 "QTableWidget::item { border-bottom: 1px solid #D6D6D6; }"
                                 "QHeaderView { background: %1; }"
                                 "QHeaderView::section, QHeaderView::section:hover, "
                                 "QHeaderView::section:pressed, QHeaderView::section:checked, "
                                 "QHeaderView::section:disabled { background: %1; color: black; "
                                 "border: none; padding: 10px 3px; font-weight: bold; }")
                      .arg(panel));
}

QColor DataTable::headingRowColor(QStyle::State) {
    return panelBgColor();
}

int DataTable::addTextRow(const QStringList &cells, const QList<int> &boldColumns) {
    const int row = rowCount();
    insertRow(row);
    for (int column = 0; column < cells.size() && column < columnCount(); ++column)
        setCellText(row, column, cells.at(column), boldColumns.contains(column));
    return row;
}

void DataTable::setCellText(int row, int column, const QString &text, bool bold) {
    setItem(row, column, dataCell(text, bold));
}

void DataTable::setHeadingToolTip(int column, const QString &toolTip) {
    if (QTableWidgetItem *item = horizontalHeaderItem(column))
        item->setToolTip(toolTip);
}

void DataTable::fitToContents() {
    m_fit = true;
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    connect(model(), &QAbstractItemModel::rowsInserted, this, &DataTable::updateFit);
    connect(model(), &QAbstractItemModel::rowsRemoved, this, &DataTable::updateFit);
    connect(model(), &QAbstractItemModel::dataChanged, this, &DataTable::updateFit);
    updateFit();
}

void DataTable::resizeEvent(QResizeEvent *event) {
    QTableWidget::resizeEvent(event);
    if (m_fit)
        updateFit();
}

void DataTable::updateFit() {
    // Wrapped cells need more lines when the columns narrow.
    resizeRowsToContents();
    // A hidden heading row takes no room.
    int height = (horizontalHeader()->isHidden() ? 0 : horizontalHeader()->sizeHint().height()) +
                 2 * frameWidth();
    for (int row = 0; row < rowCount(); ++row)
        height += rowHeight(row);
    if (height != this->height())
        setFixedHeight(height);
}

} // namespace plovar
