#include "medical/sub_pages/health_metrics.h"

#include "medical/heading_touch.h"
#include "medical/medical_records.h"
#include "medical/page_parts.h"
#include "shell/shell_services.h"
#include "widgets/data_table.h"
#include "widgets/data_unavailable_icon.h"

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
    m_table->setStyleSheet(m_table->styleSheet() +
                           QStringLiteral("QHeaderView::section { padding-right: 40px; }"));
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    for (const QStringList &row : clinicalObservationsInfoRows(clinicalMeasures))
        m_table->addTextRow(row, {0});
    addHeadingTouch(m_table, 2, QLatin1String(typicalHint));
    m_table->fitToContents();
    addSoftShadow(m_table, QColor(158, 158, 158, 204));
    column->addWidget(new ScreenShareBox(m_table, 0.85, 0.495, content));
    column->addSpacing(40);
    column->addStretch(1);
}

} // namespace plovar
