/*
 * Lays out survey answers as three tables of labels and answers under a title row, with a button
 * that opens an editor on the same answers. sourcesOf() is the fixed plan: surveyTableEntries()
 * looks up its keys in three maps, and the constructor packs the results into rows. The widgets
 * are built once for the given variant; relayout() afterwards changes only widths and heading
 * sizes. It pairs allTables, m_tables and m_panels by index, so the three must keep the same
 * order.
 */
#include "screens/survey/survey_view.h"

#include "constants/colours.h"
#include "screens/survey/edit_survey_desktop.h"
#include "screens/survey/edit_survey_mobile.h"
#include "utils/icons.h"
#include "utils/navigator.h"
#include "utils/window_size_watcher.h"
#include "widgets/data_table.h"
#include "widgets/plain_label.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace plovar {

namespace {

// One label and answer pair of a table, as a rule for finding it. The pointers refer to string
// literals, which outlive every copy of the struct.
struct EntrySource {
    const char *label;
    // Details means the vCard map; the other two are the two halves of SurveyAnswers.
    enum { Details, Public, Private } map;
    const char *key;
};

// The order here is the order on the page. At desktop widths two neighbours share a row, so
// inserting an entry shifts the pairing of those after it; the present 2, 6 and 14 entries fill 1,
// 3 and 7 rows.
QList<EntrySource> sourcesOf(SurveyTable table) {
    switch (table) {
    case SurveyTable::PersonalInformation:
        // This table mixes its sources: the name comes from the vCard details, the skin name from
        // the public answers.
        return {{"Name", EntrySource::Details, "name"},
                {"Skin Name", EntrySource::Public, "knowsSkinName"}};
    case SurveyTable::SurveyPublic:
        return {{"Health Record", EntrySource::Public, "connectHealthRecord"},
                {"Future Contact", EntrySource::Public, "contactFurther"},
                {"Contact Method", EntrySource::Public, "contactMethod"},
                {"Identity", EntrySource::Public, "identity"},
                {"Tribe", EntrySource::Public, "tribe"},
                {"Family Name", EntrySource::Public, "knowsFamilyName"}};
    case SurveyTable::SurveyPrivate:
        return {{"Tribe Island", EntrySource::Private, "tribeIsland"},
                {"Stayed in Island", EntrySource::Private, "inIsland"},
                {"Duration in Island", EntrySource::Private, "durationInIsland"},
                {"Num Visits", EntrySource::Private, "visitsToIsland"},
                {"Place of living", EntrySource::Private, "placeOfLiving"},
                {"Totem", EntrySource::Private, "knowTotem"},
                {"First Language", EntrySource::Private, "firstLanguage"},
                {"Speaks Aboriginal", EntrySource::Private, "speakAboriginal"},
                {"Confident Speak", EntrySource::Private, "confidentSpeak"},
                {"Health Rating", EntrySource::Private, "healthRating"},
                {"Num Health Visits", EntrySource::Private, "numHealthVisits"},
                {"Aboriginal Health Check", EntrySource::Private, "doneAboriginalHealthCheck"},
                {"Worried Stolen Children", EntrySource::Private, "worriedStolenChildren"},
                {"Is Stolen", EntrySource::Private, "isStolen"}};
    }
    // The switch has no default, which lets a compiler warn about a table added to the enum but
    // not here; this return covers any other value.
    return {};
}

// The tables from top to bottom. The constructor fills m_tables and m_panels by walking this
// array.
constexpr SurveyTable allTables[] = {SurveyTable::PersonalInformation, SurveyTable::SurveyPublic,
                                     SurveyTable::SurveyPrivate};

QString tableObjectName(SurveyTable table) {
    switch (table) {
    case SurveyTable::PersonalInformation:
        return QStringLiteral("personalInfoTable");
    case SurveyTable::SurveyPublic:
        return QStringLiteral("surveyPublicTable");
    case SurveyTable::SurveyPrivate:
        return QStringLiteral("surveyPrivateTable");
    }
    return {};
}

} // namespace

QString surveyTableTitle(SurveyTable table) {
    switch (table) {
    case SurveyTable::PersonalInformation:
        return QStringLiteral("Personal Information");
    case SurveyTable::SurveyPublic:
        return QStringLiteral("Survey Public");
    case SurveyTable::SurveyPrivate:
        return QStringLiteral("Survey Private");
    }
    return {};
}

// Makes an entry for each source whether or not its map holds the key, so the number of rows
// depends on the table alone and not on what the patient has answered.
QList<SurveyEntry> surveyTableEntries(SurveyTable table,
                                      const models::OrderedMap<QString> &vcardInfo,
                                      const models::SurveyAnswers &answers) {
    QList<SurveyEntry> entries;
    for (const EntrySource &source : sourcesOf(table)) {
        const QString key = QLatin1String(source.key);
        const models::OrderedMap<QString> &map = source.map == EntrySource::Details ? vcardInfo
                                                 : source.map == EntrySource::Public
                                                     ? answers.publicAnswers
                                                     : answers.privateAnswers;
        entries.append({QLatin1String(source.label), map.value(key)});
    }
    return entries;
}

// The size is a share of the window width, and the share steps down at a threshold, so a wider
// window can have smaller headings. Below desktop widths, 600 gives 24 but 700 gives 14. On the
// desktop, the personal table has 18 at 1200 and 16.9 at 1300; the other two have 16.8 at 1200 and
// the same 16.9 at 1300.
double surveyTableTitleSize(SurveyTable table, double windowWidth, bool desktop) {
    if (!desktop)
        return windowWidth * (windowWidth > 600 ? 0.02 : 0.04);
    if (windowWidth > 1200)
        return windowWidth * 0.013;
    return windowWidth * (table == SurveyTable::PersonalInformation ? 0.015 : 0.014);
}

SurveyView::SurveyView(Variant variant, AuthDataPtr authData, QString webId,
                       models::OrderedMap<QString> vcardInfo, models::SurveyAnswers answers,
                       SecureKeyHolder secureKeyObject, QWidget *parent)
    : QWidget(parent)
    , m_variant(variant)
    , m_authData(std::move(authData))
    , m_webId(std::move(webId))
    , m_vcardInfo(std::move(vcardInfo))
    , m_answers(std::move(answers))
    , m_secureKeyObject(std::move(secureKeyObject)) {
    const bool desktop = variant == Variant::Desktop;
    setObjectName(desktop ? QStringLiteral("surveyDesktop") : QStringLiteral("surveyMobile"));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 20, 0, desktop ? 20 : 0);
    column->setSpacing(20);

    // The title row: a lock, "Survey Data" and the edit button.
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(10);
    titleRow->addStretch(1);
    auto *lock = new QLabel(this);
    lock->setPixmap(
        tintedPixmap(iconPath(QStringLiteral("lock")), Qt::black, {28, 28}, devicePixelRatioF()));
    titleRow->addWidget(lock);
    titleRow->addWidget(plainLabel(QStringLiteral("Survey Data"), 25, QFont::Bold, Qt::black, this,
                                   QStringLiteral("surveyTitle")));
    auto *gap = new QWidget(this);
    gap->setObjectName(QStringLiteral("titleGap"));
    // On the desktop the width is only a start value, which relayout() replaces with a share of
    // the window; the mobile variant keeps its 10 pixels.
    gap->setFixedWidth(desktop ? 0 : 10);
    titleRow->addWidget(gap);
    auto *edit = new QToolButton(this);
    edit->setObjectName(QStringLiteral("editSurveyButton"));
    edit->setToolTip(QStringLiteral("Edit"));
    edit->setAccessibleName(QStringLiteral("Edit survey data"));
    edit->setAutoRaise(true);
    edit->setCursor(Qt::PointingHandCursor);
    const int box = desktop ? 60 : 40;
    edit->setFixedSize(box, box);
    edit->setIcon(tintedIcon(QStringLiteral("edit"), Qt::black));
    edit->setIconSize({box / 2, box / 2});
    connect(edit, &QToolButton::clicked, this, &SurveyView::openEditor);
    m_edit = edit;
    titleRow->addWidget(edit);
    titleRow->addStretch(1);
    column->addLayout(titleRow);

    // The tables, each on a white panel with a soft shadow. On a mobile
    // window they scroll below the title.
    QWidget *holder = this;
    // The loop below adds its rows to tables and parents its panels to holder. Redirecting these
    // two to the scroll area's content is all that the mobile variant needs to reuse the loop.
    QVBoxLayout *tables = column;
    if (!desktop) {
        auto *scroll = new QScrollArea(this);
        scroll->setObjectName(QStringLiteral("surveyTables"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        holder = new QWidget(scroll);
        holder->setObjectName(QStringLiteral("surveyTablesContent"));
        tables = new QVBoxLayout(holder);
        tables->setContentsMargins(0, 10, 0, 20);
        tables->setSpacing(20);
        // The content gets its layout before the scroll area takes it over, as QScrollArea
        // requires for the content to be sized properly. Being resizable, it follows the width of
        // the viewport.
        scroll->setWidget(holder);
        column->addWidget(scroll, 1);
    }
    // An entry takes two columns, a label and its answer, so columns must stay twice perRow.
    const int columns = desktop ? 4 : 2;
    const int perRow = desktop ? 2 : 1;
    for (const SurveyTable which : allTables) {
        // Only the first heading gets a text; the others stay empty but still give the table its
        // column count.
        QStringList headings(columns);
        headings[0] = surveyTableTitle(which);
        auto *table = new DataTable(headings);
        table->setObjectName(tableObjectName(which));
        table->setHeadingToolTip(0, desktop ? QStringLiteral("Retrieved from profile pod")
                                            : QStringLiteral("Retrieved from Profile Pod"));
        // Labels take the width they need, answers share the rest.
        for (int c = 0; c < columns; ++c)
            table->horizontalHeader()->setSectionResizeMode(
                c, c % 2 == 0 ? QHeaderView::ResizeToContents : QHeaderView::Stretch);
        const QList<SurveyEntry> entries = surveyTableEntries(which, m_vcardInfo, m_answers);
        // Each pass makes one row of up to perRow entries. The index for bold is taken before the
        // label is appended, so it points at the label: columns 0 and 2 on the desktop, 0 on
        // mobile. The second condition on j ends a row early if the entries run out.
        for (qsizetype i = 0; i < entries.size(); i += perRow) {
            QStringList cells;
            QList<int> bold;
            for (qsizetype j = i; j < i + perRow && j < entries.size(); ++j) {
                bold.append(int(cells.size()));
                cells << entries.at(j).label << entries.at(j).answer;
            }
            table->addTextRow(cells, bold);
        }
        table->fitToContents();
        m_tables.append(table);

        auto *panel = new QWidget(holder);
        panel->setObjectName(QStringLiteral("surveyPanel"));
        panel->setAttribute(Qt::WA_StyledBackground);
        // The selector names the panel, so that the white background does not cascade to the table
        // inside it.
        panel->setStyleSheet(QStringLiteral("#surveyPanel { background: white; }"));
        auto *shadow = new QGraphicsDropShadowEffect(panel);
        shadow->setBlurRadius(12);
        shadow->setOffset(0, 2);
        shadow->setColor(QColor(0, 0, 0, 50));
        panel->setGraphicsEffect(shadow);
        auto *inside = new QVBoxLayout(panel);
        inside->setContentsMargins(0, 0, 0, 0);
        // The table was created without a parent because its panel did not exist yet; from here on
        // the panel owns it.
        table->setParent(panel);
        inside->addWidget(table);
        m_panels.append(panel);
        // Centred, as wide as its share of the window where the page has the room.
        auto *row = new QHBoxLayout;
        row->addStretch(1);
        panel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // With a stretch of 1000 against 1 on either side, the panel takes nearly all the width
        // until it reaches the maximum set by relayout(). The two side stretches then share what
        // is left and keep it centred.
        row->addWidget(panel, 1000);
        row->addStretch(1);
        tables->addLayout(row);
    }
    // The last stretch takes up spare height, so that the tables stay at the top. On mobile it
    // belongs inside the scrolled content, since the scroll area already fills the rest of the
    // page.
    if (desktop)
        column->addStretch(1);
    else
        tables->addStretch(1);

    // Comes last because relayout() needs the title gap, the tables and the panels to exist.
    new WindowSizeWatcher(this, [this](const QSize &window) { relayout(window); });
}

// Scales by the width of the window, not of this widget. A desktop window of 1400 gives a gap of
// 70, panels of at most 770 and headings of 18 pixels, rounded from 18.2.
void SurveyView::relayout(const QSize &window) {
    const double width = window.width();
    const bool desktop = m_variant == Variant::Desktop;
    // The gap is found by its object name, so the name here and the one set in the constructor
    // must change together.
    if (desktop)
        findChild<QWidget *>(QStringLiteral("titleGap"))->setFixedWidth(qRound(width * 0.05));
    // The heading size has a lower limit of 1 pixel, which keeps the style sheet valid for a
    // window that has no width yet.
    for (qsizetype i = 0; i < m_tables.size(); ++i) {
        m_panels.at(i)->setMaximumWidth(qRound(width * (desktop ? 0.55 : 0.975)));
        // The table's style sheet draws its headings, so the title's size goes there.
        const int size = qMax(1, qRound(surveyTableTitleSize(allTables[i], width, desktop)));
        m_tables.at(i)->horizontalHeader()->setStyleSheet(
            QStringLiteral("QHeaderView::section { font-size: %1px; }").arg(size));
    }
}

// Opens the editor that matches this view's own variant and gives it the answers held here,
// without reading them again. The navigator is looked up first, so that without one the click does
// nothing and no editor is created that nobody would own.
void SurveyView::openEditor() {
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        return;
    QWidget *editor = nullptr;
    if (m_variant == Variant::Desktop)
        editor = new EditSurveyDesktop(m_authData, m_webId, m_answers, 0, m_secureKeyObject,
                                       EditSurveyForm::Route::Own);
    else
        editor = new EditSurveyMobile(m_authData, m_webId, m_answers, 0, m_secureKeyObject,
                                      EditSurveyForm::Route::Own);
    navigator->push(editor);
}

} // namespace plovar
