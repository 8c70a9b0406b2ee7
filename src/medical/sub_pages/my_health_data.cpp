/*
 * Lets the patient enter blood-glucose readings and edit body measurements, and saves both to the
 * pod. Readings are typed into fields inside the first table and saved by the button, after which
 * the whole page is replaced so that it reads the stored data again. Measurements are edited in a
 * dialog opened by a double click on the second table; its fields write into members, which the
 * update sends and whose returned histories refill the table in place. Both saves are asynchronous
 * and may outlive the page, so their handlers hold a guarded pointer and check it before touching
 * any widget.
 */
#include "medical/sub_pages/my_health_data.h"

#include "constants/colours.h"
#include "medical/heading_touch.h"
#include "medical/medical_log.h"
#include "medical/page_parts.h"
#include "shell/moves.h"
#include "shell/secure_storage.h"
#include "shell/shell_services.h"
#include "utils/navigator.h"
#include "utils/read_failure.h"
#include "utils/responsive.h"
#include "utils/save_failure.h"
#include "widgets/action_dialog.h"
#include "widgets/busy_dialog.h"
#include "widgets/choice_box.h"
#include "widgets/data_table.h"
#include "widgets/filled_button.h"
#include "widgets/plain_label.h"
#include "widgets/shared_controls.h"
#include "widgets/show_popup.h"
#include "widgets/snack_bar.h"

#include <models/common/lasting_context.h>
#include <models/common/medical_saves.h>
#include <plovar/settings.h>

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QValidator>

namespace plovar {

namespace {

// One line of the glucose table. The kind is both the key the earlier readings are looked up by
// and the kind a new reading is saved under, so changing it separates old readings from new ones.
struct GlucoseRow {
    const char *name;
    const char *kind;
    const char *objectName;
};
// The order here is the order of the table's rows and of m_inputs, and saveReadings pairs a field
// with its kind by index alone.
constexpr GlucoseRow glucoseRows[] = {
    {"Pre-breakfast", "pre-breakfast", "preBreakfastInput"},
    {"Pre-lunch", "pre-lunch", "preLunchInput"},
    {"Pre-dinner", "pre-dinner", "preDinnerInput"},
};

// One line of the measurements table. The key must match the name updateObservations stores the
// value under; the metric is only the text on screen.
struct ObservationRow {
    const char *metric;
    const char *key;
    const char *unit;
    const char *typical;
};
constexpr ObservationRow observationRows[] = {
    {"Height", "Height", " cm", "150 - 190"},
    {"Weight", "Weight", " kg", "50 - 90"},
    {"Waist Circumference", "WaistCircumference", " cm", "50 - 100"},
    {"Smoking Status:", "SmokingStatus", "", ""},
};

const char *observationsHint =
    "This is a common range of values.\nThe boundaries are often fuzzy.\nDouble tap to edit the "
    "value.";

// The formatter's memory of what the field showed before an edit.
class GlucoseFormatter : public QObject {
public:
    // The field owns the formatter. The text and cursor present now are the starting point for
    // judging the first edit, so a field that is to begin with text should have it before this is
    // called.
    explicit GlucoseFormatter(QLineEdit *field)
        : QObject(field)
        , m_field(field)
        , m_shown{field->text(), field->cursorPosition()} {
        connect(field, &QLineEdit::textEdited, this, [this](const QString &text) {
            // The memory is updated before setText, so the textChanged that setText raises finds
            // the same text and leaves the memory alone. setText does not raise textEdited, so
            // this handler is not entered again.
            m_shown = formatGlucoseEdit(m_shown, {text, m_field->cursorPosition()});
            if (m_field->text() != m_shown.text)
                m_field->setText(m_shown.text);
            // setText moves the cursor to the end, so the position is put back last; without this,
            // correcting a digit in the middle would throw the cursor to the end.
            m_field->setCursorPosition(m_shown.cursor);
        });
        // A change made by the app itself is the new starting point.
        connect(field, &QLineEdit::textChanged, this, [this](const QString &text) {
            if (text != m_shown.text)
                m_shown = {text, int(text.size())};
        });
    }

private:
    QLineEdit *m_field;
    EditValue m_shown;
};

// The input rule of a number field of the edit dialog (formatMeasureEdit):
// an edit it does not take leaves the field as it was.
class MeasureValidator : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString &input, int &pos) const override {
        // Input and pos are references the line edit reads back, so the rule can rewrite an edit
        // as well as refuse it. Invalid makes the line edit drop the edit; Intermediate is not
        // used, so whatever the rule keeps also counts as acceptable.
        const std::optional<EditValue> kept = formatMeasureEdit({input, pos});
        if (!kept)
            return Invalid;
        input = kept->text;
        pos = kept->cursor;
        return Acceptable;
    }
};

// A number field of the edit dialog (height, weight, waist).
QLineEdit *measureField(const QString &text, const QString &objectName, QWidget *parent) {
    auto *field = new QLineEdit(text, parent);
    field->setObjectName(objectName);
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    field->setValidator(new MeasureValidator(field));
    return field;
}

} // namespace

void attachGlucoseFormatter(QLineEdit *field) {
    new GlucoseFormatter(field);
}

MyHealthData::MyHealthData(AuthDataPtr authData, QString webId,
                           models::OrderedMap<QString> profileInfo,
                           models::RecordMap clinicalMeasures, BloodGlucoseData bloodGlucoseData,
                           models::OrderedMap<QString> observations,
                           SecureKeyHolder secureKeyObject, QWidget *parent)
    : QWidget(parent)
    , m_authData(std::move(authData))
    , m_webId(std::move(webId))
    , m_profileInfo(std::move(profileInfo))
    , m_clinicalMeasures(std::move(clinicalMeasures))
    , m_bloodGlucose(std::move(bloodGlucoseData))
    , m_holder(std::move(secureKeyObject)) {
    setObjectName(QStringLiteral("myHealthData"));
    // Reads the member because the parameter has been moved from. This must come before the tables
    // and the dialog are built: the measurements table shows m_observations, and the dialog's
    // fields start from the four single values.
    const ObservationStart start = startObservations(observations, m_clinicalMeasures);
    m_observations = start.observations;
    m_height = start.height;
    m_weight = start.weight;
    m_waist = start.waist;
    m_smokingStatus = start.smokingStatus;

    QVBoxLayout *column = tabPageColumn(this, m_authData, m_webId, QStringLiteral("My Data"));
    QWidget *content = column->parentWidget();

    column->addSpacing(10);
    // The gaps are shares of the window's width: in a window 1000 wide, 50 before the title and 20
    // after it.
    column->addWidget(new PageTitleRow(QStringLiteral("My Health Data"),
                                       QStringLiteral("myDataTitle"), content, 0.05, 0.02));
    column->addSpacing(16);
    // The card, both tables and the Save row use the same shares, so their edges line up at any
    // window width.
    column->addWidget(new ScreenShareBox(infoCard(content), 0.85, 0.495, content));
    column->addSpacing(16);
    auto *heading = new QLabel(content);
    heading->setObjectName(QStringLiteral("myDataHeading"));
    heading->setTextFormat(Qt::MarkdownText);
    heading->setText(QStringLiteral("### You can add/edit your health data here."));
    heading->setWordWrap(true);
    heading->setAlignment(Qt::AlignHCenter);
    column->addWidget(heading);
    column->addSpacing(10);
    column->addWidget(new ScreenShareBox(glucoseTableBox(content), 0.85, 0.495, content));
    column->addSpacing(10);

    auto *saveRow = new QWidget(content);
    auto *row = new QHBoxLayout(saveRow);
    row->setContentsMargins(0, 0, 0, 0);
    m_save = filledButton(QStringLiteral("Save"), QStringLiteral("saveButton"),
                          QStringLiteral("background: rgba(76, 175, 80, 102); color: black;"
                                         "font-weight: bold; padding: 8px 22px;"),
                          5, saveRow);
    m_save->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // On a desktop window the button is centred in its row; otherwise the stretch in front pushes
    // it to the right edge. This is decided once, while the page is built.
    if (!Responsive::isDesktop(this))
        row->addStretch(1);
    row->addWidget(m_save, 0, Responsive::isDesktop(this) ? Qt::AlignHCenter : Qt::AlignRight);
    connect(m_save, &QPushButton::clicked, this, &MyHealthData::saveReadings);
    column->addWidget(new ScreenShareBox(saveRow, 0.85, 0.495, content));
    column->addSpacing(16);
    column->addWidget(new ScreenShareBox(observationsTableBox(content), 0.85, 0.495, content));
    column->addSpacing(80);
    column->addStretch(1);
}

QWidget *MyHealthData::infoCard(QWidget *parent) {
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("glucoseInfoCard"));
    // The rule names the card by its object name because QLabel is a QFrame too: a plain QFrame
    // rule would also colour the labels inside.
    card->setStyleSheet(
        QStringLiteral("QFrame#glucoseInfoCard { background: %1; }").arg(panelBgColor().name()));
    addSoftShadow(card, QColor(158, 158, 158, 160));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(6);
    // Adds each text to the card's column in the order of the calls, so the calls below are the
    // card from top to bottom.
    const auto line = [&](const QString &text) {
        QLabel *label = plainLabel(text, 15, QFont::Normal, Qt::black, card, {},
                                   Qt::AlignLeft | Qt::AlignVCenter);
        column->addWidget(label);
        return label;
    };
    line(QStringLiteral("1. Have you measured your blood glucose level today?"));
    line(QStringLiteral("2. Do you have the following equipment to do the blood glucose tests?"));
    for (const char *item : {"Glucometer", "Test Strips", "Lancing Device", "Lancets"})
        line(QStringLiteral("    \u2022 ") + QLatin1String(item));
    auto *callRow = new QWidget(card);
    auto *call = new QHBoxLayout(callRow);
    call->setContentsMargins(0, 4, 0, 0);
    call->setSpacing(4);
    QLabel *before =
        plainLabel(QStringLiteral("To access this equipment please call the clinic"), 15,
                   QFont::Normal, Qt::black, callRow, {}, Qt::AlignLeft | Qt::AlignVCenter);
    call->addWidget(before, 1);
    column->addWidget(callRow);
    auto *phoneRow = new QWidget(card);
    auto *phone = new QHBoxLayout(phoneRow);
    phone->setContentsMargins(0, 0, 0, 0);
    phone->setSpacing(4);
    phone->addWidget(new CallIconWidget(phoneRow));
    QLabel *number = plainLabel(QString::fromUtf8(settings::clinicPhoneNumber) +
                                    QStringLiteral(" to make an appointment with your Doctor."),
                                15, QFont::Bold, Qt::black, phoneRow, QStringLiteral("clinicPhone"),
                                Qt::AlignLeft | Qt::AlignVCenter);
    phone->addWidget(number, 1);
    column->addWidget(phoneRow);
    return card;
}

QWidget *MyHealthData::glucoseTableBox(QWidget *parent) {
    m_glucoseTable = new DataTable(
        {QStringLiteral("Time"), QStringLiteral("Latest"), QStringLiteral("New")}, parent);
    m_glucoseTable->setObjectName(QStringLiteral("glucoseTable"));
    m_glucoseTable->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView { background: rgba(76, 175, 80, 51); }"
                       "QHeaderView::section { background: transparent; color: black; "
                       "border: none; padding: 10px 3px; font-weight: bold; }"));
    m_glucoseTable->verticalHeader()->setMaximumSectionSize(60);
    for (const GlucoseRow &row : glucoseRows) {
        const models::OrderedMap<QString> readings =
            m_bloodGlucose.readings.value(QLatin1String(row.kind));
        // Only the values are passed on, in the order the map gives them; the times are dropped.
        QStringList values;
        for (const auto &[time, value] : readings)
            values.append(value);
        // "N/A" is used only when there are no readings of any kind. If other kinds have some and
        // this one has none, observationRecords receives an empty list and decides the text.
        const QString latest = m_bloodGlucose.readings.isEmpty() ? QStringLiteral("N/A")
                                                                 : observationRecords(values, {});
        const int index = m_glucoseTable->addTextRow({QLatin1String(row.name), latest}, {0});
        auto *field = new QLineEdit(m_glucoseTable);
        field->setObjectName(QLatin1String(row.objectName));
        field->setPlaceholderText(QStringLiteral("0-20 mmol/L"));
        field->setFrame(false);
        field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        attachGlucoseFormatter(field);
        // The table takes ownership of the field, so m_inputs holds plain pointers that are valid
        // only as long as the table.
        m_glucoseTable->setCellWidget(index, 2, field);
        // Appended once per row, which keeps m_inputs parallel to glucoseRows.
        m_inputs.append(field);
    }
    m_glucoseTable->fitToContents();
    addSoftShadow(m_glucoseTable, QColor(76, 175, 80, 140));
    return m_glucoseTable;
}

QWidget *MyHealthData::observationsTableBox(QWidget *parent) {
    m_observationsTable = new DataTable(
        {QStringLiteral("Metric"), QStringLiteral("Latest"), QStringLiteral("Typical")}, parent);
    m_observationsTable->setObjectName(QStringLiteral("observationsTable"));
    m_observationsTable->setHeadingToolTip(0, QStringLiteral("Retrieved from profile pod"));
    m_observationsTable->setStyleSheet(
        m_observationsTable->styleSheet() +
        QStringLiteral("QHeaderView::section { padding-right: 40px; }"));
    // The rows come before the fit, which sizes the table to what it contains.
    fillObservationRows();
    addHeadingTouch(m_observationsTable, 2, QLatin1String(observationsHint));
    m_observationsTable->fitToContents();
    // A table receives its mouse events through its viewport, so a filter on the table itself
    // would miss double clicks on the cells.
    m_observationsTable->viewport()->installEventFilter(this);
    m_observationsTable->horizontalHeader()->installEventFilter(this);
    addSoftShadow(m_observationsTable, QColor(158, 158, 158, 160));
    return m_observationsTable;
}

void MyHealthData::fillObservationRows() {
    // Clears the rows first because this also runs after an update; otherwise the new rows would
    // follow the old ones. The headings and the hint stay.
    m_observationsTable->setRowCount(0);
    for (const ObservationRow &row : observationRows)
        m_observationsTable->addTextRow(
            {QLatin1String(row.metric),
             observationLatest(m_observations.value(QLatin1String(row.key)),
                               QLatin1String(row.unit)),
             QLatin1String(row.typical)},
            {0});
}

bool MyHealthData::eventFilter(QObject *watched, QEvent *event) {
    // The table pointer is tested first, as events can reach this filter before the table exists
    // or from other objects. A double click that opens the dialog is consumed; everything else
    // goes on to the base class.
    if (event->type() == QEvent::MouseButtonDblClick && m_observationsTable &&
        (watched == m_observationsTable->viewport() ||
         watched == m_observationsTable->horizontalHeader())) {
        showEditDialog();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Collects the filled fields, saves them in one call and replaces the page on success. Empty
// fields are skipped, so with only the second field holding 6.1 a single reading of kind
// "pre-lunch" is sent.
void MyHealthData::saveReadings() {
    // Stops a second save while one is running, which could store the same readings twice.
    if (m_saving)
        return;
    QList<models::GlucoseReading> readings;
    for (int i = 0; i < m_inputs.size(); ++i) {
        const QString text = m_inputs.at(i)->text();
        if (!text.isEmpty())
            readings.append({QLatin1String(glucoseRows[i].kind), text});
    }
    if (readings.isEmpty()) {
        showPopup(this, QStringLiteral("Alert!"), QStringLiteral("No blood sugar data to save."));
        return;
    }
    if (!m_authData)
        return;
    m_saving = true;
    m_save->setEnabled(false);
    // Taken once for the whole list, so readings saved together share one time.
    const models::GlucoseSaveTime time =
        models::GlucoseSaveTime::at(shellServices().now().toLocalTime());
    // The page may be closed before the save ends. The pointer then becomes null, while the copies
    // of the sign-in data and webId still serve the log entry, which is written before the pointer
    // is checked.
    QPointer<MyHealthData> self(this);
    const AuthDataPtr authData = m_authData;
    const QString webId = m_webId;
    models::saveBloodGlucoseReadings(secureStorage(), *authData, webId,
                                     m_holder ? *m_holder : SecureKey{}, readings, time)
        .then(models::lastingContext(),
              [self, authData, webId](const QString &) {
                  shellServices().writeLogData(webId, *authData, QStringLiteral("My Data"),
                                               QStringLiteral("Blood-glucose-level"),
                                               QStringLiteral("add-data"));
                  if (!self)
                      return;
                  // Fetched before the move, because the move replaces the screen this page
                  // belongs to and self may be gone afterwards. The message is therefore shown on
                  // the window.
                  QWidget *window = self->window();
                  performMove(self, self->reloadMove());
                  // m_saving and the button are not reset on this path: the page that takes this
                  // one's place starts with its own.
                  showSnackBar(window, QLatin1String(MyHealthData::glucoseSavedText));
              })
        .onFailed(models::lastingContext(), [self](const std::exception &error) {
            qCWarning(lcMedical) << "blood-glucose readings not saved:" << error.what();
            if (!self)
                return;
            // Works only inside this handler, where the exception is still being handled and
            // current_exception can return it. When it answers true the failure has been dealt
            // with, and no further message is shown.
            if (leadToLoginAgain(self, std::current_exception(), self->m_authData, self->m_webId))
                return;
            const QString message =
                QStringLiteral("Failing to save blood sugar data to server.\n\n") +
                saveFailureReason(error);
            // The readings may be stored: Save comes back only on the page read again.
            if (saveOutcomeUnknown(error)) {
                moveThenTell(self, self->reloadMove(), QStringLiteral("Error"), message);
                return;
            }
            // Reached only when the outcome is known to be a failure, so trying again cannot store
            // the readings twice. The typed values are still in the fields.
            self->m_saving = false;
            self->m_save->setEnabled(true);
            showPopup(self, QStringLiteral("Error"), message);
        });
}

void MyHealthData::showEditDialog() {
    // Allows one dialog at a time, and none while an update is running, since its fields would
    // change the members that update works with.
    if (editDialog() || m_busy)
        return;
    auto *content = new QWidget;
    auto *form = new QFormLayout(content);
    form->setContentsMargins(4, 4, 4, 4);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    QLineEdit *height = measureField(m_height, QStringLiteral("heightField"), content);
    QLineEdit *weight = measureField(m_weight, QStringLiteral("weightField"), content);
    QLineEdit *waist = measureField(m_waist, QStringLiteral("waistField"), content);
    // Each change goes straight into the member, so updateObservations needs no access to the
    // dialog's fields.
    connect(height, &QLineEdit::textChanged, this, [this](const QString &t) { m_height = t; });
    connect(weight, &QLineEdit::textChanged, this, [this](const QString &t) { m_weight = t; });
    connect(waist, &QLineEdit::textChanged, this, [this](const QString &t) { m_waist = t; });
    form->addRow(QStringLiteral("Height"), height);
    form->addRow(QStringLiteral("Weight"), weight);
    form->addRow(QStringLiteral("Waist Circumference"), waist);
    auto *smoking = new ChoiceBox(content);
    smoking->setObjectName(QStringLiteral("smokingField"));
    QFont small = smoking->font();
    small.setPixelSize(13);
    smoking->setFont(small);
    smoking->addItems(smokingOptions());
    // A status that is not among the options gives index -1, which selects nothing and lets the
    // placeholder show. The items must be added first, because adding to an empty box selects the
    // first one.
    smoking->setCurrentIndex(int(smokingOptions().indexOf(m_smokingStatus)));
    smoking->setPlaceholderText(QStringLiteral("Choose a status"));
    // The activated signal comes only from the user's choice, so filling the box above does not
    // overwrite m_smokingStatus.
    connect(smoking, &QComboBox::activated, this,
            [this, smoking](int index) { m_smokingStatus = smoking->itemText(index); });
    // Its statuses are sentences: the box takes the form's whole width, under
    // its label.
    form->addRow(new QLabel(QStringLiteral("Smoking Status"), content));
    form->addRow(smoking);

    QLabel *title = plainLabel(QStringLiteral("Edit Health Data"), 20, QFont::Bold, Qt::black,
                               nullptr, QStringLiteral("editDialogTitle"));
    m_editDialog =
        new ActionDialog(title, content, {QStringLiteral("Cancel"), QStringLiteral("Update")}, true,
                         dialogHost(this));
    m_editDialog->setObjectName(QStringLiteral("editHealthDataDialog"));
    m_editDialog->actionButton(1)->setObjectName(QStringLiteral("updateButton"));
    m_editDialog->actionButton(0)->setObjectName(QStringLiteral("cancelButton"));
    // The index is the position in the list of buttons given to the dialog: 0 is Cancel, 1 is
    // Update. Reordering that list means changing this test and the object names above.
    connect(m_editDialog, &ActionDialog::actionChosen, this, [this](int index) {
        if (index == 1)
            updateObservations();
    });
    showActionDialog(this, m_editDialog);
}

// Sends all four values with a time stamp, whether or not they were changed, and shows a waiting
// dialog until the answer comes. On success the table is refilled without reloading the page.
void MyHealthData::updateObservations() {
    if (!m_authData)
        return;
    showAnimationDialog(this, 17, QStringLiteral("Updating data!"));
    if (Navigator *navigator = Navigator::of(this))
        m_busy = qobject_cast<QDialog *>(navigator->top());
    const models::OrderedMap<QString> newValues = {
        {"Height", m_height},
        {"Weight", m_weight},
        {"WaistCircumference", m_waist},
        {"SmokingStatus", m_smokingStatus},
        {"TimeStamp", shellServices().now().toLocalTime().toString("yyyyMMddTHHmmss")},
    };
    QPointer<MyHealthData> self(this);
    const AuthDataPtr authData = m_authData;
    const QString webId = m_webId;
    // The present histories go along with the new values, so m_observations has to be kept up to
    // date after each successful update.
    models::appendObservation(secureStorage(), webId, *authData, m_profileInfo, newValues,
                              m_observations, m_holder ? *m_holder : SecureKey{})
        .then(models::lastingContext(),
              [self, authData, webId](const models::OrderedMap<QString> &written) {
                  shellServices().writeLogData(webId, *authData, QStringLiteral("My Data"),
                                               QStringLiteral("Basic-health-info"),
                                               QStringLiteral("edit-data"));
                  if (!self)
                      return;
                  // The written histories are put in before the rows are rebuilt, as
                  // fillObservationRows reads only m_observations. The next update also starts
                  // from them.
                  for (const auto &[key, history] : written)
                      self->m_observations.insert(key, history);
                  self->fillObservationRows();
                  self->closeBusyDialog();
              })
        .onFailed(models::lastingContext(), [self](const std::exception &error) {
            qCWarning(lcMedical) << "observations not saved:" << error.what();
            if (!self)
                return;
            // Closed before anything else is shown, so that neither the login nor a message has to
            // share the screen with the waiting dialog.
            self->closeBusyDialog();
            if (leadToLoginAgain(self, std::current_exception(), self->m_authData, self->m_webId))
                return;
            const QString message =
                QStringLiteral("Failing to save your health data to server.\n\n") +
                saveFailureReason(error);
            // The values may be stored: the page reads the histories again.
            if (saveOutcomeUnknown(error)) {
                moveThenTell(self, self->reloadMove(), QStringLiteral("Error"), message);
                return;
            }
            showPopup(self, QStringLiteral("Error"), message);
        });
}

// Describes the main screen opened afresh at this page, in place of the one on top. It carries the
// sign-in data, webId and key holder but none of the readings or measurements, so values held here
// are not handed on.
Move MyHealthData::reloadMove() const {
    MainScreenArgs args;
    args.authData = m_authData;
    args.webId = m_webId;
    args.page = QStringLiteral("healthdata");
    args.secureKeyObject = m_holder;
    return Move{Move::Kind::ReplaceTop, Move::Screen::Main, args};
}

void MyHealthData::closeBusyDialog() {
    Navigator *navigator = Navigator::of(this);
    // Removes the remembered dialog and not whatever is on top, since something else may have
    // opened above it in the meantime.
    if (navigator && m_busy)
        navigator->remove(m_busy);
    // Cleared even when there was nothing to remove, because showEditDialog refuses to open while
    // it is set.
    m_busy = nullptr;
}

} // namespace plovar
