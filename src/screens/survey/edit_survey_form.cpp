/*
 * Builds the survey editor from one table of questions and turns what was entered into changes for
 * the pod. The constructor reads each stored answer into a line edit or a SurveyDropDown, then
 * lays the fields out around those. On UPDATE, edits() pairs old and new values by key,
 * planSurveyUpdate picks the changes, and submit() writes them and moves to the survey view. The
 * answer key ties it all together: it finds the stored value, the field and the entry of the
 * result.
 */
#include "screens/survey/edit_survey_form.h"

#include "components/profile_menu_item.h"
#include "components/side_menu.h"
#include "components/side_menu_drawer.h"
#include "components/top_header.h"
#include "constants/colours.h"
#include "shell/moves.h"
#include "utils/icons.h"
#include "utils/navigator.h"
#include "utils/responsive.h"
#include "utils/save_failure.h"
#include "utils/shell_log.h"
#include "utils/window_size_watcher.h"
#include "widgets/alert_dialog.h"
#include "widgets/choice_box.h"
#include "widgets/filled_button.h"
#include "widgets/plain_label.h"

#include <models/common/pod_error.h>
#include <models/common/rest_api.h>
#include <models/rdf/readers.h>

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace plovar {

namespace {

const QString errorDialogTitle = QStringLiteral("ERROR!");

// The options of the questions flagged yesNo. The starting value that getBoolVal gives has to
// equal one of these texts, or the box shows no selection.
QStringList yesNo() {
    return {QStringLiteral("Yes"), QStringLiteral("No")};
}

// A white bold button with wide letter spacing on the app's sand colour.
QPushButton *actionButton(const QString &text, const QString &objectName, int pixelSize,
                          QWidget *parent) {
    QPushButton *button = filledButton(
        text, objectName,
        QStringLiteral("background: %1; color: white;").arg(colour(argb::sandForText).name()), 8,
        parent);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The mobile Cancel with its 13 pixel text is at least 34 high; the buttons with 15 pixel text
    // get 40.
    button->setMinimumHeight(pixelSize < 15 ? 34 : 40);
    QFont font = button->font();
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    button->setFont(font);
    return button;
}

// Chooses the dialog text by the dynamic type of the error, so it needs the caught reference
// itself: a copy made as std::exception would lose the message.
QString failureText(const std::exception &error) {
    // The request layer's own texts are for the screens; a transport's are not.
    if (const auto *pod = dynamic_cast<const models::PodError *>(&error);
        pod && !dynamic_cast<const models::TransportError *>(&error))
        return pod->message();
    // Transport errors and exceptions from elsewhere end here with one fixed text; submit() logs
    // their what().
    return QLatin1String(models::message::writeFailed);
}

} // namespace

// The one table behind the fields, the starting values and edits(). A row without options becomes
// a text field, a row with options a drop-down. Rows appear in this order, except for the
// postcode, which the constructor places above the rest. Keys have to be unique, because fields
// and holders are found by key and a second row with the same key would overwrite the first.
const std::vector<SurveyQuestion> &surveyQuestions() {
    using Q = SurveyQuestion;
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<Q> questions = {
        {"Postcode", "postCode", false, {}},
        {"I am",
         "identity",
         true,
         {"Aboriginal", "Torres Strait Islander", "Both Aboriginal and Torres Strait Islander",
          "Neither Aboriginal or Torres Strait Islander"}},
        {"Tribe", "tribe", true, {}},
        {"Tribe Island", "tribeIsland", false, {}},
        {"Do you belong to a big family name(s)?",
         "knowsFamilyName",
         true,
         {"Yes", "No", "Don't want to answer", "Unsure"}},
        {"Do you know your skin name(s)?",
         "knowsSkinName",
         true,
         {"Yes", "No", "Don't have a skin name", "Unsure"}},
        {"Do you currently live on your country/Island?",
         "inIsland",
         false,
         {"Yes", "No", "Unsure"}},
        {"How much of your life have you lived on your tribe's (mob's) country/Island?",
         "durationInIsland",
         false,
         {"None", "A little bit", "A fair bit", "A lot", "All of my life", "Unsure"}},
        {"If you don't live on your tribe's (mob's) country/Island, how often do you visit?",
         "visitsToIsland",
         false,
         {"None", "A little bit", "A fair bit", "A lot", "Unsure"}},
        {"Where do you live?",
         "placeOfLiving",
         false,
         {"Town camp", "Reserve", "Mission", "None of these", "Unsure"}},
        {"Do you know your totem(s)/dreaming?",
         "knowTotem",
         false,
         {"Yes", "No", "Unsure", "Don't have one"}},
        {"What is your first language?",
         "firstLanguage",
         false,
         {"Aboriginal/Torres Strait Islander language", "English", "Other"}},
        {"Do you speak any Aboriginal/Torres Strait Islander words or languages?",
         "speakAboriginal",
         false,
         {"No", "Yes, a little bit", "Yes, a fair bit", "Yes, a lot"}},
        {"I am confident in speaking words or language.",
         "confidentSpeak",
         false,
         {"Want to but can't", "Not at all", "A little bit", "A fair bit", "A lot", "Unsure"}},
        {"How would you rate your general health?",
         "healthRating",
         false,
         {"Excellent", "Very good", "Good"}},
        {"In the last six months, how many times have you seen a health provider about your "
         "health?",
         "numHealthVisits",
         false,
         {"None", "2", "3", "4", "5", "Unsure"}},
        {"Have you had an Aboriginal/Torres Strait Islander Health Check in the last year?",
         "doneAboriginalHealthCheck",
         false,
         {"Yes", "No", "Unsure"}},
        {"Growing up, did your family worry about children being Stolen?",
         "worriedStolenChildren",
         false,
         {"Not at all", "A little bit", "A fair bit", "A lot"}},
        {"Were any of these people Stolen?", "isStolen", false, {"Yes", "No", "Unsure"}},
        {"How did you find out about this survey?", "surveyCompletion", false, {"Paper", "Online"}},
        {"I agree to have my Mayi Kuwayu survey data connected to health records about me",
         "connectHealthRecord", true, yesNo(), true},
        {"I agree to be contacted by the Mayi Kuwayu Study in the future", "contactFurther", true,
         yesNo(), true},
        {"I prefer to be contacted by", "contactMethod", true, {"Phone", "Email", "Mail"}},
    };
    return questions;
}

// The order matters: the line edits and holders are filled from the stored answers first, because
// the layout below takes the line edits over and hands out pointers to the holders.
EditSurveyForm::EditSurveyForm(Variant variant, AuthDataPtr authData, QString webId,
                               models::SurveyAnswers answers, int, SecureKeyHolder secureKeyObject,
                               Route route, QWidget *parent)
    : QWidget(parent)
    , m_variant(variant)
    , m_authData(std::move(authData))
    , m_webId(std::move(webId))
    , m_answers(std::move(answers))
    , m_secureKeyObject(std::move(secureKeyObject))
    , m_route(route) {
    const bool desktop = variant == Variant::Desktop;
    setObjectName(desktop ? QStringLiteral("editSurveyDesktop")
                          : QStringLiteral("editSurveyMobile"));
    // A child widget paints no background of its own by default; without this, what lies beneath
    // the editor would show through.
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    // The side menu as the drawer: the mobile variant's always, the desktop
    // variant's on desktop-wide windows (beside its menu column) only.
    std::function<bool()> drawerShown;
    // A function and not a fixed value: the width is looked up at each call, so the answer follows
    // a resized window. For the mobile variant it stays empty.
    if (desktop)
        drawerShown = [this] {
            return Responsive::isDesktop(this);
        };
    carrySideMenuDrawer(this, m_authData, m_webId,
                        desktop ? QStringLiteral("editSurvey") : QStringLiteral("survey"), true,
                        m_secureKeyObject, std::move(drawerShown));

    // The starting values, read once: later rebuilds keep what was entered.
    for (const SurveyQuestion &question : surveyQuestions()) {
        // The same choice of map is made in edits() for the old value of a text field; the two
        // have to agree, or an untouched field would look edited.
        const models::OrderedMap<QString> &map =
            question.isPublic ? m_answers.publicAnswers : m_answers.privateAnswers;
        QString stored = map.value(question.key);
        // Converted before the holder is filled, so that initial and current both carry the text
        // the box shows. A stored "true" left alone then reaches edits() as "Yes" and "Yes", not
        // as "true" and "Yes".
        if (question.yesNo)
            stored = models::getBoolVal(stored);
        if (question.options.isEmpty()) {
            // Belongs to the form only until createInputField moves it into its field widget. Its
            // object name is the answer key, from which the label's name is made as well.
            auto *controller = new QLineEdit(stored, this);
            controller->setObjectName(question.key);
            m_controllers.insert(question.key, controller);
        } else {
            // Both start out equal, so a box nobody touches gives equal old and new values, even
            // when the stored text is none of the options and the box looks empty.
            m_holders[question.key] = {stored, stored};
        }
    }

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    // Header and menu column are made only here. For the mobile variant and for Route::Page both
    // pointers stay null, which the code further down has to allow for.
    if (route == Route::Own && desktop) {
        m_header = new TopHeader(90, this);
        root->addWidget(m_header);
        m_sideMenu = new SideMenu(m_authData, m_webId, QStringLiteral("editSurvey"), true,
                                  m_secureKeyObject, this);
        m_sideMenu->setFixedWidth(250);
        body->addWidget(m_sideMenu);
    }
    root->addLayout(body, 1);

    auto *content = new QWidget(this);
    content->setObjectName(QStringLiteral("editSurveyContent"));
    auto *column = new QVBoxLayout(content);
    const int margin = desktop ? 30 : 20;
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(0);
    body->addWidget(content, 1);

    // The header row stays in place while the form scrolls.
    auto *headerRow = new QHBoxLayout;
    headerRow->setSpacing(10);
    auto *book = new QLabel(content);
    book->setPixmap(tintedPixmap(iconPath(QStringLiteral("menu_book")), Qt::black, {28, 28},
                                 devicePixelRatioF()));
    headerRow->addWidget(book, 0, Qt::AlignVCenter);
    headerRow->addWidget(plainLabel(desktop ? QStringLiteral("Edit Survey Data")
                                            : QStringLiteral("Edit Survery Data"),
                                    desktop ? 20 : 18, QFont::Bold, Qt::black, content,
                                    QStringLiteral("editSurveyTitle"), Qt::AlignLeft));
    headerRow->addStretch(1);
    m_cancel = actionButton(QStringLiteral("Cancel"), QStringLiteral("cancelButton"),
                            desktop ? 15 : 13, content);
    connect(m_cancel, &QPushButton::clicked, this, &EditSurveyForm::cancel);
    headerRow->addWidget(m_cancel, 0, Qt::AlignBottom);
    column->addLayout(headerRow);

    auto *scroll = new QScrollArea(content);
    scroll->setObjectName(QStringLiteral("editSurveyScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The form takes the width of the viewport. With the horizontal scroll bar off, a form wider
    // than that could not be scrolled to its right edge.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *form = new QWidget(scroll);
    form->setObjectName(QStringLiteral("editSurveyFields"));
    auto *fields = new QVBoxLayout(form);
    fields->setContentsMargins(0, 0, 4, 0);
    fields->setSpacing(0);
    fields->addSpacing(50);
    fields->addWidget(new ProfileMenuItem(QStringLiteral("PERSONAL INFO"), form));
    // The postcode has 10 pixels of padding above its text, where the other text fields take the
    // default of 25.
    fields->addWidget(createInputField(QStringLiteral("Postcode"),
                                       m_controllers.value(QStringLiteral("postCode")), 10));
    fields->addSpacing(50);
    fields->addWidget(new ProfileMenuItem(QStringLiteral("SURVEY DATA"), form));
    for (const SurveyQuestion &question : surveyQuestions()) {
        // Already placed under "PERSONAL INFO". Its line edit exists once, so a second
        // createInputField would pull it out of the first field and leave only the label there.
        if (question.key == QLatin1String("postCode"))
            continue;
        if (question.options.isEmpty())
            fields->addWidget(createInputField(question.label, m_controllers.value(question.key)));
        else
            fields->addWidget(createDropdownField(question, &m_holders[question.key]));
    }
    fields->addSpacing(20);
    auto *updateRow = new QHBoxLayout;
    updateRow->addStretch(1);
    m_update = actionButton(QStringLiteral("UPDATE"), QStringLiteral("updateButton"), 15, form);
    connect(m_update, &QPushButton::clicked, this, &EditSurveyForm::submit);
    updateRow->addWidget(m_update);
    fields->addLayout(updateRow);
    fields->addSpacing(20);
    // Takes up spare height in a tall window, so the fields keep their spacing and the space falls
    // below the button.
    fields->addStretch(1);
    scroll->setWidget(form);
    column->addWidget(scroll, 1);

    // Header and menu column are made together, so the header alone tells whether there is
    // anything to show or hide on a resize.
    if (m_header)
        new WindowSizeWatcher(this, [this](const QSize &window) { relayout(window); });
}

// Puts a label above an existing line edit and takes that line edit over as a child. The returned
// widget has no parent until the caller adds it to a layout. Despite its name, rowHeight sets the
// padding above the text and not a height.
QWidget *EditSurveyForm::createInputField(const QString &label, QLineEdit *controller,
                                          int rowHeight) {
    auto *field = new QWidget;
    auto *column = new QVBoxLayout(field);
    column->setContentsMargins(0, 12, 0, 0);
    column->setSpacing(0);
    column->addWidget(plainLabel(label, 14, QFont::Normal, colour(argb::stripText), field,
                                 controller->objectName() + QStringLiteral("Label"),
                                 Qt::AlignLeft));
    controller->setParent(field);
    // Each arg() fills the lowest number left: a rowHeight of 25 gives "padding: 25px 0 5px 0",
    // and the colour then goes to %2.
    controller->setStyleSheet(
        QStringLiteral("QLineEdit { border: none; border-bottom: 1px solid #9E9E9E; "
                       "background: transparent; padding: %1px 0 5px 0; font-size: 16px; }"
                       "QLineEdit:focus { border-bottom: 2px solid %2; }")
            .arg(rowHeight)
            .arg(colour(argb::highlight).name()));
    column->addWidget(controller);
    return field;
}

// Builds the box for one question and lets it write the patient's pick into the holder. The lambda
// keeps the bare pointer, so the holder has to stay at its address as long as the box can be used;
// entries of m_holders do, provided none is erased.
QWidget *EditSurveyForm::createDropdownField(const SurveyQuestion &question,
                                             SurveyDropDown *holder) {
    auto *field = new QWidget;
    auto *column = new QVBoxLayout(field);
    column->setContentsMargins(0, 25, 0, 0);
    column->setSpacing(6);
    column->addWidget(plainLabel(question.label, 15, QFont::Bold, Qt::black, field,
                                 question.key + QStringLiteral("Label"), Qt::AlignLeft));
    auto *box = new ChoiceBox(field);
    box->setObjectName(question.key);
    box->setPlaceholderText(question.label);
    box->addItems(question.options);
    // Sizes the box by the eight characters set below instead of by its longest option, which
    // could otherwise make the form wider than a narrow window.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(8);
    // The hint is the whole question: the box may still be narrower than it.
    box->setMinimumWidth(120);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    box->setMinimumHeight(40);
    // A stored answer that is none of the options shows no selection.
    box->setCurrentIndex(int(question.options.indexOf(holder->initial)));
    const QStringList options = question.options;
    // activated comes only from a pick by the user, not from setCurrentIndex. Showing the starting
    // value therefore leaves holder->current alone, and a stored text outside the options survives
    // until something is picked.
    connect(box, &QComboBox::activated, this,
            [holder, options](int index) { holder->current = options.value(index); });
    column->addWidget(box);
    return field;
}

const SurveyDropDown &EditSurveyForm::dropDown(const QString &key) const {
    // Stands in for an unknown key and for the key of a text field. Being static, it lets the
    // caller hold the returned reference, and both of its texts are empty.
    static const SurveyDropDown none;
    const auto found = m_holders.find(key);
    return found == m_holders.end() ? none : found->second;
}

// Lists changed and unchanged answers alike; leaving out the unchanged ones is up to
// planSurveyUpdate. A postcode stored as "2600" and edited to "2601" gives {"2600", "2601"}.
models::OrderedMap<models::AnswerEdit> EditSurveyForm::edits() const {
    models::OrderedMap<models::AnswerEdit> result;
    for (const SurveyQuestion &question : surveyQuestions()) {
        // The hash gives a null pointer for a key it does not hold, which sends the drop-down
        // questions to the other branch.
        if (const QLineEdit *controller = m_controllers.value(question.key)) {
            const models::OrderedMap<QString> &map =
                question.isPublic ? m_answers.publicAnswers : m_answers.privateAnswers;
            result.insert(question.key, {map.value(question.key), controller->text()});
        } else {
            // The old value comes from the holder and not from the stored map, because a yes/no
            // answer was converted when the form was filled; the raw "true" would differ from an
            // untouched "Yes".
            const SurveyDropDown &holder = dropDown(question.key);
            result.insert(question.key, {holder.initial, holder.current});
        }
    }
    return result;
}

void EditSurveyForm::submit() {
    // One walk at a time: a second press would find its own first write.
    if (m_sending)
        return;
    const QList<models::SurveyChange> changes = models::planSurveyUpdate(edits());
    // With nothing to write no request is sent, and the patient lands on the survey view just as
    // after a successful save.
    if (changes.isEmpty()) {
        qCDebug(lcShell) << "Number of updates conducted: 0";
        openSurveyView();
        return;
    }
    // Set before the write starts and taken back only by finished(), which the failure handlers
    // call. After a success the lock stays, as the survey view then takes over from the form.
    m_sending = true;
    m_update->setEnabled(false);
    auto finished = [this] {
        m_sending = false;
        m_update->setEnabled(true);
    };
    // Handlers are tried in order and the first that fits takes the error, so WriteConflict has to
    // come before std::exception, which would otherwise swallow it. With this as context they run
    // in the form's thread, and not at all once the form is gone.
    models::updateSurveyAnswers(*m_authData, m_webId, changes)
        .then(this, [this](int) { openSurveyView(); })
        .onFailed(
            this,
            [this, finished](const models::WriteConflict &conflict) {
                finished();
                // The view reads the answers again, as they now are.
                showAlertDialog(this, errorDialogTitle, conflict.message(), false)
                    .then(this, [this] { openSurveyView(); });
            })
        .onFailed(this, [this, finished](const std::exception &error) {
            qCWarning(lcShell) << "survey update failed:" << error.what();
            finished();
            // The answers may be stored: the view reads them again at once.
            if (saveOutcomeUnknown(error)) {
                // The move is asked for together with the dialog text, since a dialog opened on
                // this form would belong to a screen that is being left.
                moveThenTell(this, surveyViewMove(), errorDialogTitle, failureText(error));
                return;
            }
            // Here the write is known not to have gone through: the entries stay, UPDATE is
            // enabled again and the patient can press it once more.
            showAlertDialog(this, errorDialogTitle, failureText(error), false);
        });
}

// Writes nothing on either route. As a page the form sits inside a main screen and is no route it
// could remove, so it moves to the survey view; as a route of its own it takes itself off,
// uncovering what lies below.
void EditSurveyForm::cancel() {
    if (m_route == Route::Page) {
        openSurveyView();
        return;
    }
    // Without a navigator around the form there is nothing to remove it from, and Cancel does
    // nothing.
    if (Navigator *navigator = Navigator::of(this))
        navigator->remove(this);
}

// Shared by openSurveyView() and by the case of an unknown outcome in submit(), so both arrive at
// the same view with the same login and key. The braces fill MainScreenArgs by position: a change
// to the order of its members has to be followed here.
Move EditSurveyForm::surveyViewMove() const {
    Move move;
    move.kind = Move::Kind::ReplaceTop;
    move.args = MainScreenArgs{m_authData,        m_webId, QStringLiteral("survey"), {}, {},
                               m_secureKeyObject, {}};
    return move;
}

void EditSurveyForm::openSurveyView() {
    performMove(this, surveyViewMove());
}

// Goes by the width of the window, not of the form, which is itself narrowed by the menu column.
// The pointers are QPointers and turn null when their widget is deleted, hence the checks.
void EditSurveyForm::relayout(const QSize &window) {
    const bool desktop = Responsive::isDesktop(double(window.width()));
    if (m_header)
        m_header->setVisible(desktop);
    if (m_sideMenu)
        m_sideMenu->setVisible(desktop);
}

} // namespace plovar
