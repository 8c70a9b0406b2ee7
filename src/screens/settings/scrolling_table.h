#pragma once

#include <QScrollArea>

namespace plovar {

class DataTable;

// A data table that keeps its columns as wide as their texts and scrolls
// sideways when they need more than its width; with room to spare its last
// column takes the rest. It is as high as the table's rows (and the scroll
// bar when one shows), for a page that scrolls as a whole.
class ScrollingTable : public QScrollArea {
    Q_OBJECT
public:
    explicit ScrollingTable(DataTable *table, QWidget *parent = nullptr);

    DataTable *table() const { return m_table; }
    // The width the columns need.
    int contentWidth() const;
    // Fits the table again after its rows changed.
    void refit();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    DataTable *m_table;
    bool m_fitting = false;
};

} // namespace plovar
