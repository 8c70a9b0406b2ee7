#include "screens/settings/permission_log_table.h"

#include "screens/settings/scrolling_table.h"
#include "widgets/data_table.h"
#include "widgets/plain_label.h"
#include "widgets/shared_controls.h"

#include <models/rdf/readers.h>

#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

#include <cmath>

namespace plovar {

namespace {

// The columns whose cell shows a short form of the text its tooltip holds.
constexpr int fileColumn = 2;
constexpr int ownerColumn = 3;
constexpr int actorColumn = 5;
constexpr int recipientColumn = 6;

// Draws a cell's own background under it: the data table's item style would
// leave the tint of a matching day out.
class TintedCells : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override {
        const QVariant background = index.data(Qt::BackgroundRole);
        if (background.canConvert<QBrush>())
            painter->fillRect(option.rect, background.value<QBrush>());
        QStyledItemDelegate::paint(painter, option, index);
    }
};

} // namespace

PermissionLogTable::PermissionLogTable(QWidget *parent)
    : QWidget(parent)
    , m_table(new DataTable(headings()))
    , m_box(new ScrollingTable(m_table, this)) {
    setObjectName(QStringLiteral("permissionLogTable"));
    m_table->setObjectName(QStringLiteral("permissionTable"));
    // 15 between columns; rows at most 50 high.
    m_table->setStyleSheet(m_table->styleSheet() +
                           QStringLiteral("QTableWidget::item { padding-left: 7px; "
                                          "padding-right: 8px; }"
                                          "QHeaderView::section { padding-left: 7px; }"));
    m_table->verticalHeader()->setMaximumSectionSize(50);
    m_table->setItemDelegate(new TintedCells(m_table));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumWidth(0);
    m_box->installEventFilter(this);
    setFixedHeight(m_box->height());
}

bool PermissionLogTable::eventFilter(QObject *watched, QEvent *event) {
    // The box is as high as its rows; this widget follows it.
    if (watched == m_box && event->type() == QEvent::Resize && height() != m_box->height())
        setFixedHeight(m_box->height());
    return QWidget::eventFilter(watched, event);
}

QStringList PermissionLogTable::headings() {
    return {QStringLiteral("Date"),      QStringLiteral("Time"),   QStringLiteral("File"),
            QStringLiteral("Owner"),     QStringLiteral("Action"), QStringLiteral("Action by"),
            QStringLiteral("Action to"), QStringLiteral("Details")};
}

QColor PermissionLogTable::highlightColour() {
    QColor colour = QColor::fromRgba(0xFFBE830E);
    colour.setAlphaF(0.3f);
    return colour;
}

double PermissionLogTable::boxWidth(double available) {
    return available > 600 ? 0.85 * available : available;
}

QStringList PermissionLogTable::cells(const QString &dateLabel,
                                      const models::PermissionRecord &record) {
    return {dateLabel,
            models::divideDateTime(record.at(0), QStringLiteral("time")),
            models::getFileName(record.at(1)),
            models::getProfileName(record.at(2)),
            record.at(3),
            models::getProfileName(record.at(4)),
            models::getProfileName(record.at(5)),
            record.at(6)};
}

void PermissionLogTable::setRecords(const models::PermissionLogByDate &matchesByDate,
                                    const models::PermissionLogByDate &entriesByDate) {
    struct Row {
        QStringList cells;
        QStringList tips;
        bool matched;
    };
    QList<Row> rows;
    for (const auto &[date, day] : entriesByDate) {
        const QList<models::PermissionRecord> matching = matchesByDate.value(date);
        for (const models::PermissionRecord &record : day) {
            rows.append({cells(date, record),
                         {record.at(1), record.at(2), record.at(4), record.at(5)},
                         matching.contains(record)});
        }
    }
    std::reverse(rows.begin(), rows.end());

    m_table->setRowCount(0);
    const QColor tint = highlightColour();
    for (const Row &row : rows) {
        const int index = m_table->addTextRow(row.cells);
        const int tipped[] = {fileColumn, ownerColumn, actorColumn, recipientColumn};
        for (int i = 0; i < 4; ++i)
            m_table->item(index, tipped[i])->setToolTip(plainToolTip(row.tips.at(i)));
        if (row.matched) {
            for (int column = 0; column < m_table->columnCount(); ++column)
                m_table->item(index, column)->setBackground(tint);
        }
    }
    m_box->refit();
}

void PermissionLogTable::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    const int width = int(std::lround(boxWidth(this->width())));
    m_box->setGeometry(0, 0, width, m_box->height());
}

QLabel *titleText(QWidget *parent) {
    return plainLabel(QStringLiteral("Permission log"), 25, QFont::Bold, Qt::black, parent,
                      QStringLiteral("permissionLogTitle"), Qt::AlignLeft | Qt::AlignVCenter);
}

QWidget *standardHeight(QWidget *parent) {
    auto *gap = new QWidget(parent);
    gap->setObjectName(QStringLiteral("standardHeight"));
    gap->setFixedHeight(10);
    return gap;
}

} // namespace plovar
