#pragma once

#include <QList>
#include <QScrollArea>
#include <QStyledItemDelegate>

#include <functional>

class QTableView;

namespace plovar {

// How the columns of a data table share a width. Each column is as wide as
// its heading and texts need. When together they need more than the width,
// the widest give way to one common width, so that the room the others leave
// goes to the long texts (a file name, details) before they are cut short;
// they go down to readableWidth() or their heading's width (or, for the
// columns kept whole, not at all). Texts that do not fit are cut short with
// "…", their whole text in the tooltip; a heading never is. When even that is
// too wide the columns keep those widths, and the table is wider than the
// width. With room to spare the last column takes the rest.
class TableColumns {
public:
    explicit TableColumns(QTableView *table);

    // Columns whose texts are never cut short: texts of one short form, such
    // as dates and times.
    void setWholeColumns(const QList<int> &columns) { m_whole = columns; }
    // Whole columns whose texts, of a few words (a date written out), go
    // onto a second line at their last blank rather than keep the width of
    // one line while other columns are cut short. Their cells wrap
    // (WrappingCellDelegate).
    void setWrappingColumns(const QList<int> &columns) { m_wrapping = columns; }
    // Measures the columns on the table's first rows, each text once.
    void measure();
    // Sets the columns' widths for `available`, a heading of a column
    // narrowed below it on two lines; answers the width they take in all.
    int layOut(int available);

    // The width the columns need, each at most maxColumnWidth.
    int contentWidth() const;
    // The width in which no heading or measured text is cut short.
    int wholeWidth() const;
    // The least width a column is narrowed to: about twelve letters of the
    // table's font, which a short name fits.
    int readableWidth() const;

    // The widest a column is counted before the table is shown, and the
    // most a heading keeps when its table is too narrow.
    static constexpr int maxColumnWidth = 280;
    static constexpr int minColumnWidth = 44;
    // The columns' widths in `available`: the needed widths when they fit,
    // else the widest cut to one common width, each no narrower than its
    // floor (floors.value(column)), so that they fill it to the pixel. When
    // the floors alone are wider, the columns keep them.
    static QList<int> fitColumns(const QList<int> &needed, int available, const QList<int> &floors);

private:
    QTableView *m_table;
    QList<int> m_needed;
    QList<int> m_floors;
    QList<int> m_whole;
    QList<int> m_wrapping;
};

// A data table that scrolls sideways only when its columns cannot share its
// width readably (TableColumns); then it scrolls sideways as a whole, heading
// row and all. It is as high as the table's rows (and the scroll bar when one
// shows), for a page that scrolls as a whole. A DataTable is fitted to its
// rows; another view has rows of one height (a fixed vertical heading), and
// its height is counted from them.
class ScrollingTable : public QScrollArea {
    Q_OBJECT
public:
    explicit ScrollingTable(QTableView *table, QWidget *parent = nullptr);
    ~ScrollingTable() override;

    QTableView *table() const { return m_table; }
    int contentWidth() const { return m_columns.contentWidth(); }
    int wholeWidth() const { return m_columns.wholeWidth(); }
    int readableWidth() const { return m_columns.readableWidth(); }
    // Measures the columns again after the rows changed, and lays them out.
    void refit();
    void setWholeColumns(const QList<int> &columns);

signals:
    // The columns were measured again: wholeWidth() may have changed.
    void measured();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutColumns();
    void layoutOnce();
    void fitHeight();

    QTableView *m_table;
    TableColumns m_columns;
    bool m_fitting = false;
    bool m_widthChanged = false;
};

// Measures a table's columns again once the event loop next turns, after its
// rows changed in one go (a reset, rows added or removed, new texts), never
// once per change: calls refit then.
void refitOnModelChanges(QTableView *table, QObject *context, std::function<void()> refit);

// Draws a cell's own background under it (the data table's item style would
// leave it out) and, for a cell whose text is cut short and that has no
// tooltip of its own, shows the whole text as its tooltip.
class TableCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;
};

// The cells of a wrapping column (TableColumns::setWrappingColumns): a text
// wider than its column goes on at its blanks on the next line, whole.
class WrappingCellDelegate : public TableCellDelegate {
public:
    using TableCellDelegate::TableCellDelegate;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};

} // namespace plovar
