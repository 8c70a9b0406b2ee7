#pragma once

#include <models/rdf/permission_log.h>

#include <QColor>
#include <QWidget>

class QLabel;

namespace plovar {

class DataTable;
class ScrollingTable;

// The permission log as one table: a row per record with its date, time,
// file, owner, action, actor, recipient and details, the newest day first
// (the file's last day on top, each day's records from its last), and every
// row of a day that matches the search tinted. The file and the three WebIDs
// show their last piece and pod names, with the full text as tooltip.
class PermissionLogTable : public QWidget {
    Q_OBJECT
public:
    explicit PermissionLogTable(QWidget *parent = nullptr);

    void setRecords(const models::PermissionLogByDate &matchesByDate,
                    const models::PermissionLogByDate &entriesByDate);

    DataTable *table() const { return m_table; }
    // The box that holds the table, 0.85 of the width given above 600, else all of it.
    ScrollingTable *box() const { return m_box; }
    static double boxWidth(double available);

    static QColor highlightColour();
    static QStringList headings();
    // The eight cells of a record's row.
    static QStringList cells(const QString &dateLabel, const models::PermissionRecord &record);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    DataTable *m_table;
    ScrollingTable *m_box;
};

// "Permission log" in bold 25, the permission log's title.
QLabel *titleText(QWidget *parent = nullptr);
// An empty box 10 high.
QWidget *standardHeight(QWidget *parent = nullptr);

} // namespace plovar
