#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

class QTableView;

namespace plovar {

// A data table's heading as model data: its text, in bold black.
QVariant dataTableHeading(const QString &text, int role);

// Gives a table view rows of one height, counted rather than measured, so
// that a table of thousands of rows is laid out as fast as one of a few.
// Called before the model has rows: rows already there take the new height
// one at a time, in a time that grows with the square of their number.
void setRowsOfOneHeight(QTableView *view, int height);

// Rows of plain texts under headings, as a table model: for a table of many
// rows, where a data table's item per cell would take long to make.
class TextTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TextTableModel(QStringList headings, QObject *parent = nullptr);

    // Each row holds a text per heading; missing ones are empty.
    void setRows(QList<QStringList> rows);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QStringList m_headings;
    QList<QStringList> m_rows;
};

} // namespace plovar
