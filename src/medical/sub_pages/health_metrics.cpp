/*
 * Builds the table of the clinic's measurements, with the page's heading and introduction above
 * it, and keeps its three columns in proportion. The constructor fills the table, adds the hint to
 * the last heading and then attaches a helper object that recomputes the column widths on each
 * resize of the table. That order matters, because the helper measures both the rows and the hint.
 * The finished table sits in a box that follows the window's width.
 */
#include "medical/sub_pages/health_metrics.h"

#include "medical/heading_touch.h"
#include "medical/medical_records.h"
#include "medical/page_parts.h"
#include "shell/shell_services.h"
#include "widgets/data_table.h"
#include "widgets/data_unavailable_icon.h"

#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace plovar {

namespace {

const char *typicalHint =
    "This is a common range of typical values that we\nsee for different patients.  The "
    "boundaries are\noften fuzzy and many different factors affect the\ntypical ranges. The "
    "range for you may differ from\nthose here. Check with your Doctor if you have any\n"
    "concerns.";

// Gives the "Typical" column room for its heading and the hint beside it,
// the metric names at most half of the rest (they wrap beyond), and the
// latest values all that is left, whenever the table is resized.
class MetricsColumns : public QObject {
public:
    // Being a child of the table, the object is deleted with it, so the caller keeps no pointer.
    // Construct it after the rows and the heading hint are in place, as the first fit measures
    // both.
    explicit MetricsColumns(DataTable *table)
        : QObject(table)
        , m_table(table) {
        QHeaderView *header = table->horizontalHeader();
        header->setSectionResizeMode(0, QHeaderView::Fixed);
        // The middle column stretches over whatever the two fixed ones leave, so fit sets only
        // columns 0 and 2.
        header->setSectionResizeMode(1, QHeaderView::Stretch);
        header->setSectionResizeMode(2, QHeaderView::Fixed);
        table->installEventFilter(this);
        fit();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == m_table && event->type() == QEvent::Resize)
            fit();
        // The event is only observed: returning true would keep the table from handling its own
        // resize.
        return false;
    }

private:
    void fit() {
        QHeaderView *header = m_table->horizontalHeader();
        const QTableWidgetItem *heading = m_table->horizontalHeaderItem(2);
        // An item of its own can give the heading another font than the header's, and the width
        // must be measured in the font that is drawn.
        const QFont font = heading ? heading->font() : header->font();
        // Null when no hint was added; its width then counts as 0 below.
        const auto *hint = header->findChild<QWidget *>(QStringLiteral("headingTouch"));
        // As the hint stands: 3 + text + 7, then the hint and a margin.
        const int typical = 3 + QFontMetrics(font).horizontalAdvance(QStringLiteral("Typical")) +
                            7 + (hint ? qMax(hint->width(), hint->sizeHint().width()) : 0) + 8;
        const int room = m_table->viewport()->width();
        // With room 400 and typical 100, the names get at most (400 - 100) / 2 = 150: names that
        // need 180 are held to 150, while names that need 90 take 90 and leave 210 for the latest
        // values. The qMax keeps the limit from going negative when the table is narrower than the
        // last column. The cast is needed because QTableView declares sizeHintForColumn protected,
        // while QAbstractItemView has it public.
        const int names =
            qMin(static_cast<const QAbstractItemView *>(m_table)->sizeHintForColumn(0),
                 qMax(0, (room - typical) / 2));
        header->resizeSection(0, names);
        header->resizeSection(
            2,
            qMax(typical, static_cast<const QAbstractItemView *>(m_table)->sizeHintForColumn(2)));
    }

    DataTable *m_table;
};

} // namespace

HealthMetrics::HealthMetrics(AuthDataPtr authData, QString webId,
                             models::RecordMap clinicalMeasures,
                             models::OrderedMap<QString> observations, QWidget *parent)
    : QWidget(parent) {
    Q_UNUSED(observations); // the patient's own values are shown on My Data
    setObjectName(QStringLiteral("healthMetrics"));
    QVBoxLayout *column = tabPageColumn(this, authData, webId, QStringLiteral("Metrics"));
    QWidget *content = column->parentWidget();

    if (clinicalMeasures.isEmpty()) {
        addNoDataNotice(column, QStringLiteral("health"));
        // m_table stays null on this path, so a caller of table() has to check for it.
        return;
    }
    column->addSpacing(10);
    column->addWidget(new PageTitleRow(QStringLiteral("Health Metrics"),
                                       QStringLiteral("metricsTitle"), content, 0.05, 0.02, 20));
    column->addSpacing(10);
    auto *intro = new QLabel(content);
    intro->setObjectName(QStringLiteral("metricsIntro"));
    intro->setTextFormat(Qt::MarkdownText);
    intro->setText(QStringLiteral("### This is your data coming from your health clinic."));
    intro->setWordWrap(true);
    intro->setAlignment(Qt::AlignHCenter);
    column->addWidget(intro);
    column->addSpacing(30);

    m_table = new DataTable(
        {QStringLiteral("Metric"), QStringLiteral("Latest"), QStringLiteral("Typical")}, content);
    m_table->setObjectName(QStringLiteral("metricsTable"));
    m_table->setHeadingToolTip(0, QStringLiteral("Retrieved from profile pod"));
    // Appended to the sheet the table already has, since setStyleSheet replaces the whole text and
    // would drop the table's own rules.
    m_table->setStyleSheet(m_table->styleSheet() +
                           QStringLiteral("QHeaderView::section { padding-right: 40px; }"));
    for (const QStringList &row : clinicalObservationsInfoRows(clinicalMeasures))
        m_table->addTextRow(row, {0});
    addHeadingTouch(m_table, 2, QLatin1String(typicalHint));
    new MetricsColumns(m_table);
    m_table->fitToContents();
    addSoftShadow(m_table, QColor(158, 158, 158, 204));
    // In a window 900 wide the table gets 0.85 of it, 765; at 1400 it gets 0.495, 693.
    column->addWidget(new ScreenShareBox(m_table, 0.85, 0.495, content));
    column->addSpacing(40);
    column->addStretch(1);
}

} // namespace plovar
