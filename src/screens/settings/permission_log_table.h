#pragma once

#include <models/rdf/permission_log.h>

#include <QAbstractTableModel>
#include <QColor>
#include <QWidget>

#include <array>
#include <memory>

class QLabel;
class QTableView;

namespace plovar {

class TableColumns;

// One row of the permission log table, made once per log (off the window's
// thread for a large one): its day, its record, the eight texts it shows and
// their tooltips ("" for none).
struct PermissionLogRow {
    QString date;
    models::PermissionRecord record;
    std::array<QString, 8> cells;
    std::array<QString, 8> tips;
};

// The table's rows: the file's last day on top, each day's records from its
// last. Records of fewer than seven parts are left out.
QList<PermissionLogRow> permissionLogRows(const models::PermissionLogByDate &entriesByDate);

// The rows as a table model: each cell's text, its tooltip and, for every
// row of a day that matches the search, the highlight colour. Nothing is
// measured or made per cell, so a long log is shown as fast as a short one.
class PermissionLogModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    // The rows are freed on a worker: a long log's would keep the window
    // waiting.
    ~PermissionLogModel() override;

    // Takes the rows in place of the ones it had (which go to a worker to be
    // freed), without going through them.
    void setRows(QList<PermissionLogRow> rows);
    // Tints the rows whose record is among the records of its day there.
    void setMatches(const models::PermissionLogByDate &matchesByDate);
    bool isTinted(int row) const { return m_tinted.value(row); }
    const PermissionLogRow &row(int row) const { return m_rows.at(row); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QList<PermissionLogRow> m_rows;
    QList<bool> m_tinted; // by row; none past its end
};

// The permission log as one table: a row per record with its date, time,
// file, owner, action, actor, recipient and details, the newest day first,
// and every row of a day that matches the search tinted. The file and the
// three WebIDs show their last piece and pod names, with the full text as
// tooltip; a text too long for its column is cut short, whole in its tooltip.
// The columns share the table's width as TableColumns lays them out. The
// table scrolls both ways itself, its heading row staying in view and its
// scroll bars at its own edges, so that a long log is read from wherever the
// patient is in it. Entries are written by anyone: "Action by" is who the
// entry names, and its heading and tooltips say that this is not checked.
class PermissionLogTable : public QWidget {
    Q_OBJECT
public:
    explicit PermissionLogTable(QWidget *parent = nullptr);
    ~PermissionLogTable() override;

    // Shows the log's records, tinted by the matches.
    void setRecords(const models::PermissionLogByDate &matchesByDate,
                    const models::PermissionLogByDate &entriesByDate);
    // The same with rows made beforehand (permissionLogRows).
    void setRows(QList<PermissionLogRow> rows);
    void setMatches(const models::PermissionLogByDate &matchesByDate);

    QTableView *table() const { return m_table; }
    PermissionLogModel *model() const { return m_model; }
    const TableColumns &columns() const { return *m_columns; }

    // The heading row and the first rows (up to hintedRows): a page that
    // holds the table gives it the rest of its height, and the table scrolls.
    QSize sizeHint() const override;
    static constexpr int hintedRows = 5;

    static QColor highlightColour();
    static QStringList headings();
    // The eight cells of a record's row.
    static QStringList cells(const QString &dateLabel, const models::PermissionRecord &record);
    // The height of every row.
    static constexpr int rowHeight = 44;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refit();
    void layOutColumns();

    PermissionLogModel *m_model;
    QTableView *m_table;
    std::unique_ptr<TableColumns> m_columns;
    bool m_layingOut = false;
};

// "Permission log" in bold 25, the permission log's title.
QLabel *titleText(QWidget *parent = nullptr);
// An empty box 10 high.
QWidget *standardHeight(QWidget *parent = nullptr);

} // namespace plovar
