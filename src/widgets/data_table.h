#pragma once

#include <QColor>
#include <QStringList>
#include <QStyle>
#include <QTableView>
#include <QTableWidget>

namespace plovar {

// Gives a table view the data table's look: the heading row in the panel
// colour, black bold headings, white cells with grey lines between rows, no
// grid, no editing or selection, scrolling by pixels.
void applyDataTableLook(QTableView *view);

// The app's data table: a heading row in the panel colour (in every state of
// the row), black bold headings, plain-text cells, grey lines between rows and
// no editing. The heading row stays in place while the rows scroll; a table
// inside a scrolling page calls fitToContents() to show all its rows instead.
// Cells that need more than text take a widget (setCellWidget).
class DataTable : public QTableWidget {
    Q_OBJECT
public:
    explicit DataTable(const QStringList &headings, QWidget *parent = nullptr);
    ~DataTable() override;

    // The heading row's colour whatever its state: the panel colour.
    static QColor headingRowColor(QStyle::State state = QStyle::State_None);

    // Appends a row of plain-text cells (the columns in boldColumns bold);
    // answers its index.
    int addTextRow(const QStringList &cells, const QList<int> &boldColumns = {});
    void setCellText(int row, int column, const QString &text, bool bold = false);
    void setHeadingToolTip(int column, const QString &toolTip);

    // Makes the table as high as its heading and rows, so that it never
    // scrolls itself; it keeps that height as its width and rows change. Rows
    // added or changed in one go are measured once, when the event loop next
    // runs, not once for every cell.
    void fitToContents();

    // The width a column needs for its heading and its cells.
    int columnContentWidth(int column) const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateFit();
    void scheduleFit();

    bool m_fit = false;
    bool m_fitPending = false;
};

} // namespace plovar
