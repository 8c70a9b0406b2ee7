#include "screens/settings/permission_log_table.h"

#include "screens/settings/scrolling_table.h"
#include "widgets/data_table.h"
#include "widgets/plain_label.h"
#include "widgets/shared_controls.h"
#include "widgets/text_table_model.h"

#include <models/common/background_work.h>
#include <models/rdf/readers.h>

#include <QEvent>
#include <QHash>
#include <QHeaderView>
#include <QSet>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace plovar {

namespace {

constexpr int dateColumn = 0;
constexpr int timeColumn = 1;
constexpr int fileColumn = 2;
constexpr int ownerColumn = 3;
constexpr int actionColumn = 4;
constexpr int actorColumn = 5;
constexpr int recipientColumn = 6;
constexpr int detailsColumn = 7;

// An entry may be any length: a cell shows its start (cut short further by
// the column), a tooltip a longer part, the export all of it.
constexpr qsizetype maxCellText = 300;
constexpr qsizetype maxTipText = 2000;

QString shortened(const QString &text, qsizetype most) {
    return text.size() <= most ? text : text.left(most) + QChar(0x2026);
}

const QString &actorNote() {
    static const QString note =
        QStringLiteral("Named by the entry itself: anyone may add entries to this log, so who "
                       "acted is not verified.");
    return note;
}

// The short forms the table shows of a log's addresses, each made once: a
// log names the same few files and people again and again.
class ShortForms {
public:
    QString profileName(const QString &webId) {
        return remembered(m_profiles, webId, models::getProfileName);
    }
    QString fileName(const QString &url) { return remembered(m_files, url, models::getFileName); }

private:
    static QString remembered(QHash<QString, QString> &known, const QString &text,
                              QString (*shorten)(const QString &)) {
        const auto found = known.constFind(text);
        if (found != known.constEnd())
            return *found;
        return *known.insert(text, shorten(text));
    }

    QHash<QString, QString> m_profiles;
    QHash<QString, QString> m_files;
};

QStringList rowCells(const QString &dateLabel, const models::PermissionRecord &record,
                     ShortForms &forms) {
    return {dateLabel,
            models::divideDateTime(record.at(0), QStringLiteral("time")),
            forms.fileName(record.at(1)),
            forms.profileName(record.at(2)),
            record.at(3),
            forms.profileName(record.at(4)),
            forms.profileName(record.at(5)),
            record.at(6)};
}

} // namespace

QList<PermissionLogRow> permissionLogRows(const models::PermissionLogByDate &entriesByDate) {
    QList<PermissionLogRow> rows;
    rows.reserve(entriesByDate.recordCount());
    ShortForms forms;
    for (const auto &[date, day] : entriesByDate) {
        for (const models::PermissionRecord &record : day) {
            if (record.size() < 7)
                continue;
            PermissionLogRow row;
            row.date = date;
            row.record = record;
            const QStringList shown = rowCells(date, record, forms);
            // A cell is one line: white space at its ends (a tab the writer
            // put first) is left out and every run within it is one blank,
            // so that it shows the text instead of blank room and "…".
            for (int column = 0; column < 8; ++column)
                row.cells[column] = shortened(shown.at(column).simplified(), maxCellText);
            row.tips[fileColumn] = shortened(record.at(1), maxTipText);
            row.tips[ownerColumn] = shortened(record.at(2), maxTipText);
            row.tips[actionColumn] = shortened(record.at(3), maxTipText);
            row.tips[actorColumn] = shortened(record.at(4), maxTipText);
            row.tips[recipientColumn] = shortened(record.at(5), maxTipText);
            row.tips[detailsColumn] = shortened(record.at(6), maxTipText);
            rows.append(std::move(row));
        }
    }
    std::reverse(rows.begin(), rows.end());
    return rows;
}

PermissionLogModel::~PermissionLogModel() {
    models::releaseInBackground(std::move(m_rows));
}

void PermissionLogModel::setRows(QList<PermissionLogRow> rows) {
    beginResetModel();
    models::releaseInBackground(std::exchange(m_rows, std::move(rows)));
    m_tinted.clear();
    endResetModel();
}

void PermissionLogModel::setMatches(const models::PermissionLogByDate &matchesByDate) {
    // A day's records are looked up in a set only where the match holds a
    // part of that day; the search puts whole days in.
    QHash<QString, QSet<models::PermissionRecord>> partial;
    if (m_tinted.size() != m_rows.size())
        m_tinted = QList<bool>(m_rows.size(), false);
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const PermissionLogRow &row = m_rows.at(i);
        const QList<models::PermissionRecord> *matched = matchesByDate.find(row.date);
        bool tinted = false;
        if (matched) {
            auto set = partial.find(row.date);
            if (set == partial.end())
                set = partial.insert(row.date, QSet<models::PermissionRecord>(matched->begin(),
                                                                               matched->end()));
            tinted = set->contains(row.record);
        }
        m_tinted[i] = tinted;
    }
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, 0), index(int(m_rows.size()) - 1, columnCount() - 1),
                         {Qt::BackgroundRole});
}

int PermissionLogModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int PermissionLogModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : 8;
}

QVariant PermissionLogModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const PermissionLogRow &row = m_rows.at(index.row());
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return row.cells[column];
    case Qt::ToolTipRole: {
        if (row.tips[column].isEmpty())
            return {};
        if (column == actorColumn)
            return plainToolTip(row.tips[column] + QStringLiteral("\n\n") + actorNote());
        return plainToolTip(row.tips[column]);
    }
    case Qt::BackgroundRole:
        if (m_tinted.value(index.row()))
            return QBrush(PermissionLogTable::highlightColour());
        return {};
    default:
        return {};
    }
}

QVariant PermissionLogModel::headerData(int section, Qt::Orientation orientation,
                                        int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= 8)
        return {};
    if (role == Qt::ToolTipRole && section == actorColumn)
        return plainToolTip(actorNote());
    return dataTableHeading(PermissionLogTable::headings().at(section), role);
}

PermissionLogTable::PermissionLogTable(QWidget *parent)
    : QWidget(parent)
    , m_model(new PermissionLogModel(this))
    , m_table(new QTableView(this)) {
    setObjectName(QStringLiteral("permissionLogTable"));
    m_table->setObjectName(QStringLiteral("permissionTable"));
    m_table->setModel(m_model);
    applyDataTableLook(m_table);
    // 15 between columns; every row as high, at most 50.
    m_table->setStyleSheet(m_table->styleSheet() +
                           QStringLiteral("QTableView::item { padding-left: 7px; "
                                          "padding-right: 8px; }"
                                          "QHeaderView::section { padding-left: 7px; }"));
    setRowsOfOneHeight(m_table, rowHeight);
    // It fills the room it is given, and scrolls in it.
    m_table->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_columns = std::make_unique<TableColumns>(m_table);
    // A date or a time cut short cannot be read.
    m_columns->setWholeColumns({dateColumn, timeColumn});
    // A date written out goes onto two lines ("30 September" over "2024")
    // before a file name or details are cut short to leave it one.
    m_columns->setWrappingColumns({dateColumn});
    m_table->setItemDelegateForColumn(dateColumn, new WrappingCellDelegate(m_table));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_table);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The new rows are measured when the event loop next turns, before they
    // are drawn: a long log's page is laid out in one turn and measured in
    // the next, not both in one.
    refitOnModelChanges(m_table, this, [this] { refit(); });
    m_table->viewport()->installEventFilter(this);
    refit();
}

PermissionLogTable::~PermissionLogTable() {
    // The model goes after this widget's parts: its last signals must not reach them.
    disconnect(m_model, nullptr, this, nullptr);
}

QSize PermissionLogTable::sizeHint() const {
    const QHeaderView *heading = m_table->horizontalHeader();
    return {m_columns->contentWidth(),
            std::max(heading->sizeHint().height(), heading->minimumHeight()) +
                std::min(m_model->rowCount(), hintedRows) * rowHeight +
                2 * m_table->frameWidth()};
}

void PermissionLogTable::refit() {
    m_columns->measure();
    layOutColumns();
    updateGeometry();
}

void PermissionLogTable::layOutColumns() {
    // A scroll bar that comes or goes changes the room: laid out once more.
    if (m_layingOut)
        return;
    m_layingOut = true;
    for (int pass = 0; pass < 3; ++pass) {
        const int room = m_table->viewport()->width();
        m_columns->layOut(std::max(0, room));
        if (m_table->viewport()->width() == room)
            break;
    }
    m_layingOut = false;
}

bool PermissionLogTable::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_table->viewport() && event->type() == QEvent::Resize)
        layOutColumns();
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

QStringList PermissionLogTable::cells(const QString &dateLabel,
                                      const models::PermissionRecord &record) {
    ShortForms forms;
    return rowCells(dateLabel, record, forms);
}

void PermissionLogTable::setRecords(const models::PermissionLogByDate &matchesByDate,
                                    const models::PermissionLogByDate &entriesByDate) {
    setRows(permissionLogRows(entriesByDate));
    setMatches(matchesByDate);
}

void PermissionLogTable::setRows(QList<PermissionLogRow> rows) {
    // The box measures the new rows when the event loop next turns, before
    // they are drawn: a long log's page is laid out in one turn and measured
    // in the next, not both in one.
    m_model->setRows(std::move(rows));
}

void PermissionLogTable::setMatches(const models::PermissionLogByDate &matchesByDate) {
    m_model->setMatches(matchesByDate);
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
