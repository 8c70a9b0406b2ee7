#include "screens/settings/scrolling_table.h"

#include "widgets/data_table.h"
#include "widgets/shared_controls.h"

#include <QEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSet>
#include <QTableView>
#include <QToolTip>

#include <algorithm>
#include <memory>
#include <numeric>
#include <utility>

namespace plovar {

namespace {

// Rows measured for a column's width: the first ones, which the table shows
// on top; a longer text further down is cut short like any other.
constexpr int measuredRows = 500;

// Room around a cell's text: the style's margins and the item padding.
constexpr int cellPadding = 24;

int sum(const QList<int> &widths) {
    return std::accumulate(widths.begin(), widths.end(), 0);
}

} // namespace

TableColumns::TableColumns(QTableView *table)
    : m_table(table) {
    QHeaderView *heading = m_table->horizontalHeader();
    heading->setSectionResizeMode(QHeaderView::Fixed);
    heading->setStretchLastSection(false);
    heading->setMinimumSectionSize(minColumnWidth);
    heading->setResizeContentsPrecision(measuredRows);
    // A heading wraps within a column narrowed below it.
    heading->setDefaultAlignment(
        Qt::Alignment(int(Qt::AlignLeft | Qt::AlignVCenter) | int(Qt::TextWordWrap)));
    m_table->setWordWrap(false);
    m_table->setTextElideMode(Qt::ElideRight);
    m_table->setItemDelegate(new TableCellDelegate(m_table));
}

QList<int> TableColumns::fitColumns(const QList<int> &needed, int available,
                                    const QList<int> &floors) {
    const auto widthsAt = [&](int level) {
        QList<int> widths;
        widths.reserve(needed.size());
        for (qsizetype column = 0; column < needed.size(); ++column)
            widths.append(std::min(needed.at(column), std::max(level, floors.value(column))));
        return widths;
    };
    if (sum(needed) <= available)
        return needed;
    // The common width of the widest columns: the largest with which all
    // columns together still fit, none under its floor (when even the
    // floors do not fit, the columns keep them and the table is wider). So
    // the room the narrow columns leave goes to the long texts, which would
    // be cut short, and none gets more than another of them.
    int low = 0;
    int high = *std::max_element(needed.begin(), needed.end());
    while (low < high) {
        const int level = (low + high + 1) / 2;
        if (sum(widthsAt(level)) <= available)
            low = level;
        else
            high = level - 1;
    }
    // The pixels short of the room, one each to the columns at that width.
    QList<int> widths = widthsAt(low);
    int left = available - sum(widths);
    for (qsizetype column = 0; column < widths.size() && left > 0; ++column) {
        if (widths.at(column) == low && low < needed.at(column)) {
            ++widths[column];
            --left;
        }
    }
    return widths;
}

int TableColumns::readableWidth() const {
    return 12 * m_table->fontMetrics().averageCharWidth() + cellPadding;
}

int TableColumns::contentWidth() const {
    int width = 2 * m_table->frameWidth();
    for (int column : m_needed)
        width += std::min(column, maxColumnWidth);
    return width;
}

int TableColumns::wholeWidth() const {
    return 2 * m_table->frameWidth() + sum(m_needed);
}

void TableColumns::measure() {
    m_needed.clear();
    m_floors.clear();
    QHeaderView *heading = m_table->horizontalHeader();
    const QAbstractItemModel *model = m_table->model();
    const int columns = model ? model->columnCount() : 0;
    const int rows = model ? std::min(model->rowCount(), measuredRows) : 0;
    const int readable = readableWidth();
    for (int column = 0; column < columns; ++column) {
        // The first rows, each text once: a column of a long log repeats the
        // same few names and dates, and measuring a text takes long.
        int cells = 0;
        QSet<QString> measured;
        for (int row = 0; row < rows; ++row) {
            const QModelIndex index = model->index(row, column);
            const qsizetype before = measured.size();
            measured.insert(index.data().toString());
            if (measured.size() != before)
                cells = std::max(cells, m_table->sizeHintForIndex(index).width());
        }
        if (rows > 0)
            cells += cellPadding / 2 + (m_table->showGrid() ? 1 : 0);
        const int headingWidth = heading->sectionSizeHint(column);
        const int needed = std::max({headingWidth, cells, minColumnWidth});
        m_needed.append(needed);
        // A heading shows whole: a column is narrowed no further than it.
        if (m_wrapping.contains(column) && rows > 0) {
            // The widest line of a text wrapped at its last blank, with the
            // room the cells keep around their texts.
            const QFontMetrics metrics = m_table->fontMetrics();
            const QModelIndex first = model->index(0, column);
            const int room = m_table->sizeHintForIndex(first).width() -
                             metrics.horizontalAdvance(first.data().toString()) + cellPadding / 2 +
                             (m_table->showGrid() ? 1 : 0);
            int line = 0;
            for (const QString &text : std::as_const(measured)) {
                const qsizetype blank = text.lastIndexOf(u' ');
                line = std::max(
                    line, blank < 0 ? metrics.horizontalAdvance(text)
                                    : std::max(metrics.horizontalAdvance(text.left(blank)),
                                               metrics.horizontalAdvance(text.mid(blank + 1))));
            }
            m_floors.append(
                std::min(needed, std::max({line + room, headingWidth, minColumnWidth})));
        } else {
            m_floors.append(
                m_whole.contains(column)
                    ? needed
                    : std::max(std::min(needed, readable), std::min(headingWidth, maxColumnWidth)));
        }
    }
}

int TableColumns::layOut(int available) {
    QList<int> widths = fitColumns(m_needed, available, m_floors);
    const int used = sum(widths);
    if (!widths.isEmpty() && used < available)
        widths.last() += available - used;
    QHeaderView *heading = m_table->horizontalHeader();
    bool wrapped = false;
    for (qsizetype column = 0; column < widths.size(); ++column) {
        heading->resizeSection(int(column), widths.at(column));
        wrapped = wrapped || widths.at(column) < heading->sectionSizeHint(int(column));
    }
    // Two lines of heading where one does not fit.
    const int headingHeight =
        heading->sizeHint().height() + (wrapped ? heading->fontMetrics().lineSpacing() : 0);
    if (heading->minimumHeight() != headingHeight && !heading->isHidden())
        heading->setFixedHeight(headingHeight);
    return sum(widths);
}

void refitOnModelChanges(QTableView *table, QObject *context, std::function<void()> refit) {
    QAbstractItemModel *model = table->model();
    if (!model)
        return;
    auto pending = std::make_shared<bool>(false);
    const auto schedule = [context, pending, refit] {
        if (*pending)
            return;
        *pending = true;
        QMetaObject::invokeMethod(
            context,
            [pending, refit] {
                if (std::exchange(*pending, false))
                    refit();
            },
            Qt::QueuedConnection);
    };
    QObject::connect(model, &QAbstractItemModel::rowsInserted, context, schedule);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, context, schedule);
    QObject::connect(model, &QAbstractItemModel::modelReset, context, schedule);
    // A new tint needs no new widths; new texts may.
    QObject::connect(model, &QAbstractItemModel::dataChanged, context,
                     [schedule](const QModelIndex &, const QModelIndex &, const QList<int> &roles) {
                         if (roles.isEmpty() || roles.contains(Qt::DisplayRole))
                             schedule();
                     });
}

ScrollingTable::ScrollingTable(QTableView *table, QWidget *parent)
    : QScrollArea(parent)
    , m_table(table)
    , m_columns(table) {
    setObjectName(QStringLiteral("scrollingTable"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // This area scrolls sideways, never the table inside it.
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fitHeight();
    refitOnModelChanges(m_table, this, [this] { refit(); });
    setWidget(m_table);
    m_table->installEventFilter(this);
    refit();
}

ScrollingTable::~ScrollingTable() {
    // The table goes after this part of it: its model's last signals must
    // not reach it.
    if (QAbstractItemModel *model = m_table->model())
        disconnect(model, nullptr, this, nullptr);
}

void ScrollingTable::setWholeColumns(const QList<int> &columns) {
    m_columns.setWholeColumns(columns);
    refit();
}

void ScrollingTable::fitHeight() {
    if (auto *data = qobject_cast<DataTable *>(m_table)) {
        data->fitToContents();
        return;
    }
    // Rows of one height: the height is counted, not measured.
    const QHeaderView *heading = m_table->horizontalHeader();
    const int rows = m_table->model() ? m_table->model()->rowCount() : 0;
    const int height = (heading->isHidden()
                            ? 0
                            : std::max(heading->sizeHint().height(), heading->minimumHeight())) +
                       rows * m_table->verticalHeader()->defaultSectionSize() +
                       2 * m_table->frameWidth();
    if (m_table->height() != height)
        m_table->setFixedHeight(height);
}

void ScrollingTable::refit() {
    fitHeight();
    m_columns.measure();
    layoutColumns();
    emit measured();
}

void ScrollingTable::layoutColumns() {
    // The box's own new height may move the widgets around it, and its width
    // with them: the columns are then laid out again for that width.
    if (m_fitting) {
        m_widthChanged = true;
        return;
    }
    m_fitting = true;
    for (int pass = 0; pass < 3; ++pass) {
        m_widthChanged = false;
        layoutOnce();
        if (!m_widthChanged)
            break;
    }
    m_fitting = false;
}

void ScrollingTable::layoutOnce() {
    const int frame = 2 * m_table->frameWidth();
    const int available =
        std::max(0, (viewport()->width() > 0 ? width() : contentWidth()) - frame);
    const int headingHeight = m_table->horizontalHeader()->minimumHeight();
    const int used = m_columns.layOut(available);
    if (m_table->horizontalHeader()->minimumHeight() != headingHeight)
        fitHeight();
    const int tableWidth = std::max(available, used) + frame;
    m_table->setFixedWidth(tableWidth);
    const int bar = tableWidth > width() ? horizontalScrollBar()->sizeHint().height() : 0;
    setFixedHeight(m_table->height() + bar);
}

bool ScrollingTable::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_table && event->type() == QEvent::Resize && !m_fitting)
        layoutColumns();
    return QScrollArea::eventFilter(watched, event);
}

void ScrollingTable::resizeEvent(QResizeEvent *event) {
    QScrollArea::resizeEvent(event);
    layoutColumns();
}

void TableCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const {
    const QVariant background = index.data(Qt::BackgroundRole);
    if (background.canConvert<QBrush>())
        painter->fillRect(option.rect, background.value<QBrush>());
    QStyledItemDelegate::paint(painter, option, index);
}

bool TableCellDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                                  const QStyleOptionViewItem &option, const QModelIndex &index) {
    if (event->type() == QEvent::ToolTip && !index.data(Qt::ToolTipRole).isValid()) {
        const QString text = index.data(Qt::DisplayRole).toString();
        const QFontMetrics metrics(option.font);
        if (!text.isEmpty() && metrics.horizontalAdvance(text) > option.rect.width() - cellPadding) {
            QToolTip::showText(event->globalPos(), plainToolTip(text), view, option.rect);
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

void WrappingCellDelegate::initStyleOption(QStyleOptionViewItem *option,
                                           const QModelIndex &index) const {
    TableCellDelegate::initStyleOption(option, index);
    option->features |= QStyleOptionViewItem::WrapText;
}

bool WrappingCellDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                                     const QStyleOptionViewItem &option, const QModelIndex &index) {
    // Its text is whole, on one line or two: no tooltip repeats it.
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

} // namespace plovar
