/*
 * Serves rows of strings to a table view, with the headings fixing the number of columns.
 * setRows() replaces all the rows inside a model reset, so attached views read the table afresh;
 * data() then answers by row and column, and headerData() passes its role on to dataTableHeading()
 * for text, colour and font.
 */
#include "widgets/text_table_model.h"

#include <QBrush>
#include <QFont>
#include <QHeaderView>
#include <QTableView>

namespace plovar {

QVariant dataTableHeading(const QString &text, int role) {
    switch (role) {
    case Qt::DisplayRole:
        return text;
    case Qt::ForegroundRole:
        return QBrush(Qt::black);
    case Qt::FontRole: {
        QFont font;
        font.setWeight(QFont::Bold);
        return font;
    }
    default:
        return {};
    }
}

void setRowsOfOneHeight(QTableView *view, int height) {
    QHeaderView *rows = view->verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setMinimumSectionSize(height);
    rows->setDefaultSectionSize(height);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

TextTableModel::TextTableModel(QStringList headings, QObject *parent)
    : QAbstractTableModel(parent)
    , m_headings(std::move(headings)) {}

void TextTableModel::setRows(QList<QStringList> rows) {
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

// A cell has no children: a valid parent must give 0, or the table would look like a tree.
int TextTableModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TextTableModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_headings.size());
}

QVariant TextTableModel::data(const QModelIndex &index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_rows.size())
        return {};
    // value() gives an empty string for a column beyond a short row's end, where at() would
    // assert.
    return m_rows.at(index.row()).value(index.column());
}

QVariant TextTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= m_headings.size())
        return {};
    return dataTableHeading(m_headings.at(section), role);
}

} // namespace plovar
