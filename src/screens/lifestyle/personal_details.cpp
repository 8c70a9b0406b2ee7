/*
 * Shows the profile values handed to the constructor as a two-column table in a white, shadowed
 * box. The constructor turns the map into rows, fills the table and writes one activity log entry.
 * Two sizes are followed afterwards: the heading's font follows the window's width through a
 * watcher, and the box's side margins follow the page's own width through resizeEvent().
 */
#include "screens/lifestyle/personal_details.h"

#include "constants/app_texts.h"
#include "shell/shell_services.h"
#include "utils/text_helpers.h"
#include "utils/window_size_watcher.h"
#include "widgets/data_table.h"
#include "widgets/plain_label.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

namespace plovar {

namespace {

// "na" is how the first-run form stores "not applicable".
QString choiceValue(const QString &stored) {
    // Capitalising alone would show "Na", so this one value is matched first; the match is exact
    // and case-sensitive.
    return stored == QLatin1String("na") ? QStringLiteral("NA") : capitalizeFirstLetter(stored);
}

} // namespace

PersonalDetails::PersonalDetails(AuthDataPtr authData, QString webId,
                                 models::OrderedMap<QString> profData, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("personalDetails"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 20, 0, 20);
    column->setSpacing(16);
    column->addWidget(plainLabel(QStringLiteral("Personal Details"), 25, QFont::Bold, Qt::black,
                                 this, QStringLiteral("personalTitle")));

    auto *box = new QWidget(this);
    box->setObjectName(QStringLiteral("personalBox"));
    box->setAttribute(Qt::WA_StyledBackground);
    // The selector names the box, so the white ground and round corners do not pass down to the
    // table inside it.
    box->setStyleSheet(QStringLiteral("#personalBox { background: white; border-radius: 4px; }"));
    auto *shadow = new QGraphicsDropShadowEffect(box);
    shadow->setColor(QColor(0, 0, 0, 60));
    shadow->setBlurRadius(12);
    shadow->setOffset(0, 2);
    box->setGraphicsEffect(shadow);
    auto *inner = new QVBoxLayout(box);
    inner->setContentsMargins(0, 0, 0, 0);
    m_table = new DataTable({QStringLiteral("Details"), QString()}, box);
    m_table->setObjectName(QStringLiteral("personalTable"));
    m_table->setHeadingToolTip(0, QStringLiteral("Retrieved from profile pod"));
    for (const QStringList &row : profileRows(profData))
        m_table->addTextRow(row, {0});
    m_table->fitToContents();
    inner->addWidget(m_table);

    m_row = new QHBoxLayout;
    m_row->addWidget(box);
    column->addLayout(m_row);
    column->addStretch(1);

    new WindowSizeWatcher(this, [this](const QSize &window) {
        // The table's style sheet sets the heading's look; its size is set beside it.
        const int size = qMax(1, qRound(headingFontSize(window.width())));
        m_table->horizontalHeader()->setStyleSheet(
            QStringLiteral("QHeaderView::section { font-size: %1px; }").arg(size));
    });

    // Without sign-in data the page is still built in full, but no entry is logged.
    if (authData)
        shellServices().writeLogData(webId, *authData, QStringLiteral("Lifestyle"),
                                     QStringLiteral("Personal"), userActivityList().at(0));
}

void PersonalDetails::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The box takes 97.5% of the page's width (beside the side menu the page
    // has less than the window's), as margins, so that it never holds the page wider.
    const int side = qRound(width() * 0.0125);
    m_row->setContentsMargins(side, 0, side, 0);
}

QList<QStringList> PersonalDetails::profileRows(const models::OrderedMap<QString> &profData) {
    // The order here is the order on screen. The first two are stored choices and go through
    // choiceValue(); the other two are shown as they are stored.
    return {
        {QStringLiteral("Marital Status"), choiceValue(profData.value("maritalStatus"))},
        {QStringLiteral("Education"), choiceValue(profData.value("education"))},
        {QStringLiteral("Language"), profData.value("language")},
        {QStringLiteral("Occupation"), profData.value("occupation")},
    };
}

// The size drops at each limit instead of growing steadily: 600 gives 21 but 601 about 12, and
// 1200 gives 24 but 1201 about 15.6. Both limits belong to the lower range.
double PersonalDetails::headingFontSize(double windowWidth) {
    if (windowWidth > 1200)
        return windowWidth * 0.013;
    if (windowWidth > 600)
        return windowWidth * 0.02;
    return windowWidth * 0.035;
}

} // namespace plovar
