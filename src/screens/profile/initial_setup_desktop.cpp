/*
 * Builds the first-run form, checks what was typed and hands it to a SetupSubmission, whose
 * signals then drive the page. SUBMIT passes through validate() and the busy dialog to the
 * submission; the answer comes back as a new resource list, an error alert or the move to the home
 * screen. LOGOUT goes through the same object and ends at the login screen. Both waits share
 * m_busy, which the failure handlers take down before they show their alert. Field names tie the
 * parts together: one string is the widget's object name, the key of its message and the key of
 * its validation failure.
 */
#include "screens/profile/initial_setup_desktop.h"

#include "components/profile_menu_item.h"
#include "constants/app_texts.h"
#include "constants/colours.h"
#include "screens/main/main_screen.h"
#include "screens/main/page_table.h"
#include "screens/profile/setup_submission.h"
#include "shell/shell_services.h"
#include "utils/icons.h"
#include "utils/navigator.h"
#include "widgets/alert_dialog.h"
#include "widgets/busy_dialog.h"
#include "widgets/choice_box.h"
#include "widgets/divider.h"
#include "widgets/filled_button.h"
#include "widgets/key_field.h"
#include "widgets/msg_box.h"
#include "widgets/plain_label.h"
#include "widgets/resource_creation_text.h"
#include "widgets/scroll_fit.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmapCache>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace plovar {

namespace {

constexpr QRgb labelColour = 0xFFBE4E0E;
constexpr int contentWidth = 760; // the form's column on wide windows

const char *const welcomeText =
    "Welcome to this beta pre-release trial of the new PLOVAR Patient Information app. We need "
    "to set up some initial data on your Solid Pod at Dunmoral. This page requests the required "
    "initial information and stores it, encrypted, to your POD.";
const char *const keyText =
    "We need your current OR new password for the encryption. You can use the same password that "
    "you used to log in to your POD but that is not recommended.";

// The text fields and the choice boxes both take this sheet, so that they look alike: a line under
// the text that thickens and changes colour with the focus.
const QString fieldStyle = QStringLiteral(
    "QLineEdit, QComboBox { border: none; border-bottom: 1px solid #9E9E9E; padding: 6px 2px; "
    "font-size: 15px; background: transparent; color: #212121; min-height: 22px; }"
    "QLineEdit:focus, QComboBox:focus { border-bottom: 2px solid #DBBA78; }"
    "QComboBox::drop-down { border: none; width: 24px; }");

QLabel *fieldLabel(const QString &text, QWidget *parent) {
    auto *label = plainLabel(text, 13, QFont::Bold, colour(labelColour), parent, QString(),
                             Qt::AlignLeft | Qt::AlignVCenter);
    // font() returns a copy, so the spacing takes effect only once the font is set back on the
    // label.
    QFont font = label->font();
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    label->setFont(font);
    return label;
}

// A round badge with a white icon in it.
QLabel *badge(const QString &icon, const QColor &background, int size, QWidget *parent) {
    auto *label = new QLabel(parent);
    label->setFixedSize(size, size);
    label->setAlignment(Qt::AlignCenter);
    // Half the size as radius turns the square into a circle: 64 gives 32. The icon takes three
    // fifths of it, 64 * 3 / 5 = 38 in whole numbers; the multiplication has to come first, as 3 /
    // 5 alone is 0.
    label->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px;")
                             .arg(background.name())
                             .arg(size / 2));
    label->setPixmap(tintedPixmap(iconPath(icon), Qt::white, QSize(size * 3 / 5, size * 3 / 5),
                                  parent->devicePixelRatioF()));
    return label;
}

} // namespace

// The submission is made from the members, not from the parameters, which have been moved from by
// then. This relies on the class declaring m_authData, m_webId and m_holder before m_submission,
// since members are initialised in the order of declaration. A null key holder is replaced by a
// new one here, so that the submission and the later home screen are given the same holder.
InitialSetupDesktop::InitialSetupDesktop(models::MissingResources missingResources,
                                         AuthDataPtr authData, QString webId,
                                         SecureKeyHolder secureKeyObject, QWidget *parent)
    : QWidget(parent)
    , m_missing(std::move(missingResources))
    , m_authData(std::move(authData))
    , m_webId(std::move(webId))
    , m_holder(secureKeyObject ? std::move(secureKeyObject) : std::make_shared<SecureKey>())
    , m_submission(new SetupSubmission(m_authData, m_webId, m_holder, shellServices(), this)) {
    setObjectName(QStringLiteral("initialSetupDesktop"));
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, Qt::white);
    setPalette(background);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("setupScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The page follows the width of the viewport. With the horizontal bar switched off, anything
    // wider could not be scrolled to.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Made without a parent: the scroll area takes ownership in setWidget() below.
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("setupPage"));
    page->setAutoFillBackground(true);
    page->setPalette(background);
    auto *centring = new QHBoxLayout(page);
    centring->setContentsMargins(20, 20, 20, 20);
    auto *column = new QWidget(page);
    // On a page 1200 px wide the margins leave 1160; the column stops at 760 and the other 400 are
    // shared equally by its two sides. On a narrow page it simply fills the width.
    column->setMaximumWidth(contentWidth);
    auto *list = new QVBoxLayout(column);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    centring->addWidget(column);

    list->addWidget(makeWelcome(column));
    list->addSpacing(24);
    list->addWidget(makeForm(column));
    list->addSpacing(24);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(20);
    auto *submit = filledButton(QStringLiteral("SUBMIT"), QStringLiteral("submitButton"),
                                QStringLiteral("background: %1; color: white; font-size: 15px;")
                                    .arg(colour(argb::sandForText).name()),
                                8, column);
    auto *reset = filledButton(QStringLiteral("RESET"), QStringLiteral("resetButton"),
                               QStringLiteral("background: #E0E0E0; color: %1; font-size: 15px;")
                                   .arg(colour(argb::brownOnGrey).name()),
                               8, column);
    connect(submit, &QPushButton::clicked, this, &InitialSetupDesktop::submit);
    connect(reset, &QPushButton::clicked, this, &InitialSetupDesktop::reset);
    buttons->addWidget(submit, 1);
    buttons->addWidget(reset, 1);
    list->addLayout(buttons);
    list->addSpacing(28);

    m_resources = new QWidget(column);
    m_resources->setObjectName(QStringLiteral("resourceList"));
    m_resourceLayout = new QVBoxLayout(m_resources);
    m_resourceLayout->setContentsMargins(0, 0, 0, 0);
    m_resourceLayout->setSpacing(6);
    list->addWidget(m_resources);
    list->addStretch(1);
    // Shows the findings the caller passed in. It has to come after the container and its layout
    // are made, because showResources() fills them.
    showResources(m_missing);

    m_scroll->setWidget(page);
    fitScrolledHeight(m_scroll);
    // The scroll area takes the spare height. The logout row is added to the outer layout, not to
    // the page, so it stays in view however far the form is scrolled.
    outer->addWidget(m_scroll, 1);

    // LOGOUT, below the list at the right.
    auto *logoutRow = new QHBoxLayout;
    logoutRow->setContentsMargins(16, 6, 16, 10);
    logoutRow->addStretch(1);
    auto *logoutButton = new QToolButton(this);
    logoutButton->setObjectName(QStringLiteral("logoutButton"));
    logoutButton->setText(QStringLiteral("LOGOUT"));
    logoutButton->setIcon(tintedIcon(QStringLiteral("logout"), QColor(0x75, 0x75, 0x75)));
    logoutButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    logoutButton->setCursor(Qt::PointingHandCursor);
    logoutButton->setStyleSheet(
        QStringLiteral("QToolButton#logoutButton { color: #757575; font-weight: bold; border: "
                       "none; padding: 6px 10px; border-radius: 6px; background: transparent; }"
                       "QToolButton#logoutButton:hover, QToolButton#logoutButton:focus "
                       "{ background: #F5EDDE; }"));
    connect(logoutButton, &QToolButton::clicked, this, &InitialSetupDesktop::logout);
    logoutRow->addWidget(logoutButton);
    outer->addLayout(logoutRow);

    // The key pairs take a moment to make: they are made while the patient types.
    m_submission->prepareKeys(m_missing);
    // A check made by the submission replaces the list from the constructor, and with it what
    // missingResources() returns.
    connect(m_submission, &SetupSubmission::checked, this, &InitialSetupDesktop::showResources);
    // The form is left as it was filled in, so the patient can correct the password and press
    // SUBMIT again.
    connect(m_submission, &SetupSubmission::wrongKey, this, [this] {
        closeBusyDialog();
        showAlertDialog(this, QStringLiteral("ERROR!"),
                        QLatin1String(SetupSubmission::wrongKeyMessage), false);
    });
    // submit() has opened the dialog already in the usual case; openBusyDialog() then returns at
    // once and no second one is stacked on the first.
    connect(m_submission, &SetupSubmission::creating, this, &InitialSetupDesktop::openBusyDialog);
    connect(m_submission, &SetupSubmission::failed, this, [this](const QString &message) {
        closeBusyDialog();
        showAlertDialog(this, QStringLiteral("ERROR!"), message, false);
    });
    connect(m_submission, &SetupSubmission::succeeded, this, &InitialSetupDesktop::openHome);
    // The busy dialog lies above this page in the navigator. It has to go first, or replaceTop()
    // would replace the dialog and leave this form beneath the login screen.
    connect(m_submission, &SetupSubmission::loggedOut, this, [this] {
        closeBusyDialog();
        if (Navigator *navigator = Navigator::of(this))
            navigator->replaceTop(makeLoginScreen());
    });
    connect(m_submission, &SetupSubmission::logoutFailed, this, [this](const QString &message) {
        closeBusyDialog();
        showAlertDialog(this, QStringLiteral("ERROR!"), message, false);
    });
}

QWidget *InitialSetupDesktop::makeWelcome(QWidget *parent) {
    auto *block = new QWidget(parent);
    block->setObjectName(QStringLiteral("setupWelcome"));
    auto *layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(badge(QStringLiteral("playlist_add"), colour(argb::highlight), 64, block), 0,
                      Qt::AlignHCenter);
    layout->addWidget(plainLabel(QStringLiteral("Welcome to Morvane Patients!"), 25, QFont::Medium,
                                 colour(argb::black87), block, QStringLiteral("setupTitle")));
    layout->addSpacing(4);
    auto *box =
        buildMsgBox(block, QStringLiteral("warning"), QStringLiteral("Your New Solid Pod ..."),
                    QString::fromUtf8(welcomeText));
    box->setParent(block);
    layout->addWidget(box);
    return block;
}

// Builds the fields from top to bottom and fills the member pointers on the way, together with
// m_messages and m_fields. The name given to each field must be the one that
// setup::validateSetupForm() reports failures under; with a different name, the field would fail
// without showing its message or taking the focus.
QWidget *InitialSetupDesktop::makeForm(QWidget *parent) {
    auto *form = new QWidget(parent);
    form->setObjectName(QStringLiteral("setupForm"));
    auto *layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    layout->addWidget(plainLabel(QStringLiteral("Please provide the following (required)"), 20,
                                 QFont::Normal, colour(argb::black87), form,
                                 QStringLiteral("setupHeading"), Qt::AlignLeft | Qt::AlignVCenter));
    layout->addSpacing(8);
    layout->addWidget(divider(QColor(0xE0, 0xE0, 0xE0), form));
    layout->addSpacing(18);

    layout->addWidget(new ProfileMenuItem(QStringLiteral("PERSONAL"), form));
    layout->addSpacing(10);
    m_name = addTextField(layout, form, QStringLiteral("name"), QStringLiteral("* FULL NAME"));
    m_gender = addChoiceField(layout, form, QStringLiteral("gender"), QStringLiteral("* GENDER"),
                              QStringLiteral("Select Gender"), setup::genderChoices());
    m_language =
        addChoiceField(layout, form, QStringLiteral("language"), QStringLiteral("* LANGUAGE"),
                       QStringLiteral("Select Language"), setup::languageChoices());

    layout->addSpacing(8);
    layout->addWidget(new ProfileMenuItem(QStringLiteral("CONTACT"), form));
    layout->addSpacing(10);
    m_email = addTextField(layout, form, QStringLiteral("email"), QStringLiteral("* EMAIL"));
    m_phone = addTextField(layout, form, QStringLiteral("phone"), QStringLiteral("* PHONE"));

    layout->addSpacing(8);
    layout->addWidget(plainLabel(QString::fromUtf8(keyText), 14, QFont::Normal,
                                 colour(argb::black87), form, QStringLiteral("setupKeyText"),
                                 Qt::AlignLeft | Qt::AlignVCenter));
    layout->addSpacing(14);
    m_password =
        addKeyField(layout, form, QStringLiteral("password"), QStringLiteral("* PASSWORD"));
    m_repassword = addKeyField(layout, form, QStringLiteral("repassword"),
                               QStringLiteral("* RETYPE PASSWORD"));

    // This box has no message label and no entry in m_fields: either state is a valid answer, so
    // validation has nothing to show for it.
    m_remember = new QCheckBox(QStringLiteral("Remember security key on this device."), form);
    m_remember->setObjectName(QStringLiteral("enckeyremember"));
    m_remember->setChecked(true);
    layout->addWidget(m_remember);
    layout->addSpacing(6);
    auto *notice =
        plainLabel(QString::fromUtf8(rememberKeyNotice), 12, QFont::Normal, colour(argb::alertRed),
                   form, QStringLiteral("rememberNotice"), Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(notice);
    layout->addSpacing(14);

    m_permission =
        new QCheckBox(QStringLiteral("I give my permission to create my new Solid Pod"), form);
    m_permission->setObjectName(QStringLiteral("providepermission"));
    layout->addWidget(m_permission);
    addMessage(layout, form, QStringLiteral("providepermission"));

    // Lets validate() get from the name of a failing field to the widget that should take the
    // focus. A new required field needs an entry here as well as a message label.
    m_fields = {{QStringLiteral("name"), m_name},
                {QStringLiteral("gender"), m_gender},
                {QStringLiteral("language"), m_language},
                {QStringLiteral("email"), m_email},
                {QStringLiteral("phone"), m_phone},
                {QStringLiteral("password"), m_password},
                {QStringLiteral("repassword"), m_repassword},
                {QStringLiteral("providepermission"), m_permission}};
    for (QCheckBox *box : {m_remember, m_permission}) {
        box->setCursor(Qt::PointingHandCursor);
        box->setStyleSheet(QStringLiteral("QCheckBox { font-size: 14px; color: #212121; "
                                          "spacing: 10px; padding: 4px 0; }"));
    }
    return form;
}

// Adds the hidden error label of a field and registers it in m_messages, where validate(), reset()
// and fieldMessage() find it. For "email" the label is named "emailError". The gap of 14 px below
// it stays while the label is hidden, so the fields keep their distance; a message that appears
// pushes the rest of the form down by its own height.
QLabel *InitialSetupDesktop::addMessage(QVBoxLayout *layout, QWidget *parent,
                                        const QString &field) {
    auto *message = plainLabel(QString(), 12, QFont::Normal, QColor(0xD3, 0x2F, 0x2F), parent,
                               field + QStringLiteral("Error"), Qt::AlignLeft | Qt::AlignVCenter);
    message->hide();
    layout->addWidget(message);
    layout->addSpacing(14);
    m_messages.insert(field, message);
    return message;
}

// Stacks the caption, the input and the hidden message, in that order. The caption is also set as
// the accessible name, so a screen reader can announce what the input is for.
QLineEdit *InitialSetupDesktop::addTextField(QVBoxLayout *layout, QWidget *parent,
                                             const QString &field, const QString &label) {
    layout->addWidget(fieldLabel(label, parent));
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(field);
    edit->setStyleSheet(fieldStyle);
    edit->setAccessibleName(label);
    layout->addWidget(edit);
    addMessage(layout, parent, field);
    return edit;
}

// Builds a choice box with a button beside it that clears the choice. Index -1 stands for "nothing
// chosen" throughout this class: it is the starting state, what the button and reset() go back to,
// and what values() turns into an empty optional.
QComboBox *InitialSetupDesktop::addChoiceField(QVBoxLayout *layout, QWidget *parent,
                                               const QString &field, const QString &label,
                                               const QString &hint, const QStringList &choices) {
    layout->addWidget(fieldLabel(label, parent));
    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    auto *combo = new ChoiceBox(parent);
    combo->setObjectName(field);
    combo->setStyleSheet(fieldStyle);
    combo->setAccessibleName(label);
    combo->addItems(choices);
    combo->setPlaceholderText(hint);
    // Needed after addItems(): a combo box that is filled while it has no placeholder text selects
    // its first item, which would then pass for an answer the patient never gave. With -1 the hint
    // is shown instead.
    combo->setCurrentIndex(-1);
    combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    row->addWidget(combo, 1);
    auto *clear = new QToolButton(parent);
    clear->setObjectName(field + QStringLiteral("Clear"));
    clear->setIcon(tintedIcon(QStringLiteral("close"), QColor(0x75, 0x75, 0x75)));
    clear->setIconSize(QSize(16, 16));
    clear->setToolTip(QStringLiteral("Clear"));
    clear->setAutoRaise(true);
    clear->setCursor(Qt::PointingHandCursor);
    // The list itself holds no empty entry, so this button is how a patient undoes a single choice
    // without resetting the form. The combo box is the context object, so the connection ends with
    // it.
    connect(clear, &QToolButton::clicked, combo, [combo] { combo->setCurrentIndex(-1); });
    row->addWidget(clear);
    layout->addLayout(row);
    addMessage(layout, parent, field);
    return combo;
}

// A text field first, with caption and message like the others, then turned into a key field. For
// "password" the names are "password", "passwordError" and "passwordToggle".
QLineEdit *InitialSetupDesktop::addKeyField(QVBoxLayout *layout, QWidget *parent,
                                            const QString &field, const QString &label) {
    QLineEdit *edit = addTextField(layout, parent, field, label);
    makeKeyField(edit, field + QStringLiteral("Toggle"));
    return edit;
}

// Rebuilds the whole list from the given findings instead of comparing it with what is shown. It
// runs once from the constructor and again for each checked signal, so it must cope with both an
// empty and a filled layout.
void InitialSetupDesktop::showResources(const models::MissingResources &missing) {
    m_missing = missing;
    // takeAt() hands the layout item over to the caller, who has to delete it. The widget in it
    // belongs to m_resources and needs its own removal, put off to the event loop by
    // deleteLater(). Spacing items have no widget, hence the test.
    while (QLayoutItem *item = m_resourceLayout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    m_resourceLayout->addWidget(
        new ResourceCreationTextWidget(missing.folders + missing.files, m_resources));
    m_resourceLayout->addSpacing(6);
    m_resourceLayout->addWidget(divider(QColor(0xE0, 0xE0, 0xE0), m_resources));
    m_resourceLayout->addSpacing(6);
    // One row for each line, in the order resourceLines() gives them. The folder flag picks the
    // object name, the icon and the icon's colour together.
    for (const setup::ResourceLine &line : setup::resourceLines(missing)) {
        auto *row = new QWidget(m_resources);
        row->setObjectName(line.folder ? QStringLiteral("resourceFolder")
                                       : QStringLiteral("resourceFile"));
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(10);
        auto *icon = new QLabel(row);
        icon->setPixmap(tintedPixmap(
            iconPath(line.folder ? QStringLiteral("folder") : QStringLiteral("description")),
            line.folder ? colour(argb::highlight) : QColor(0x75, 0x75, 0x75), QSize(20, 20),
            devicePixelRatioF()));
        rowLayout->addWidget(icon);
        rowLayout->addWidget(plainLabel(line.text, 14, QFont::Normal, colour(argb::black87), row,
                                        QStringLiteral("resourceText"),
                                        Qt::AlignLeft | Qt::AlignVCenter),
                             1);
        m_resourceLayout->addWidget(row);
    }
}

// Reads the form as it stands, without checking or trimming anything. The choice boxes give an
// empty optional when nothing is chosen, so the checks can tell that apart from a chosen text.
setup::SetupFormValues InitialSetupDesktop::values() const {
    const auto choice = [](const QComboBox *combo) -> std::optional<QString> {
        if (combo->currentIndex() < 0)
            return std::nullopt;
        return combo->currentText();
    };
    setup::SetupFormValues values;
    values.name = m_name->text();
    values.gender = choice(m_gender);
    values.language = choice(m_language);
    values.email = m_email->text();
    values.phone = m_phone->text();
    values.password = m_password->text();
    values.repassword = m_repassword->text();
    values.enckeyremember = m_remember->isChecked();
    values.providepermission = m_permission->isChecked();
    return values;
}

// Gives an empty string for an unknown field as well as for a hidden message. isHidden() is asked
// rather than isVisible(), because the latter is also false while the form itself is not on
// screen, and a message that is set would then be missed. The hidden state matters after reset(),
// which hides the labels but leaves their old text in them.
QString InitialSetupDesktop::fieldMessage(const QString &field) const {
    const QLabel *message = m_messages.value(field);
    return message && !message->isHidden() ? message->text() : QString();
}

// Checks the current values and brings every message label into line with the result. The loop
// runs over the labels, not over the failures, so a field corrected since the last attempt gets an
// empty text and its message disappears. Returns true when there is no failure at all.
bool InitialSetupDesktop::validate() {
    const models::OrderedMap<QString> failures = setup::validateSetupForm(values());
    for (auto it = m_messages.cbegin(); it != m_messages.cend(); ++it) {
        const QString text = failures.value(it.key());
        it.value()->setText(text);
        it.value()->setVisible(!text.isEmpty());
    }
    if (failures.size() == 0)
        return true;
    // The first key in the order of the checks decides where the focus goes. If "name" is reported
    // before "email", both show a message but the name field is focused and scrolled into view. A
    // name that is not in m_fields gives null and moves nothing.
    if (QWidget *first = m_fields.value(failures.keys().first())) {
        first->setFocus(Qt::OtherFocusReason);
        m_scroll->ensureWidgetVisible(first);
    }
    return false;
}

// A second press while a submission runs is ignored. A form that fails the checks never reaches
// the submission: the alert and the messages under the fields are then the only effect.
void InitialSetupDesktop::submit() {
    if (m_submission->running())
        return;
    if (!validate()) {
        showAlertDialog(this, QStringLiteral("ERROR!"),
                        QLatin1String(SetupSubmission::validationFailed), false);
        return;
    }
    // The checks before anything is made take a moment: the busy dialog
    // stands from the press.
    openBusyDialog();
    m_submission->submit(values());
}

// Does nothing while a busy dialog stands, so it may be called both from submit() and for the
// creating signal.
void InitialSetupDesktop::openBusyDialog() {
    if (m_busy)
        return;
    showAnimationDialog(this, 17, QStringLiteral("Creating resources!"));
    // The dialog is fetched as the navigator's top route, so nothing else may be shown between the
    // two calls. If the top route is no QDialog, or there is no navigator, m_busy stays null and
    // closeBusyDialog() has nothing to remove.
    if (Navigator *navigator = Navigator::of(this))
        m_busy = qobject_cast<QDialog *>(navigator->top());
}

// Puts the inputs back to the state makeForm() leaves them in: texts empty, nothing chosen,
// remember on, permission off. The resource list is left alone, since it describes the pod and not
// the input.
void InitialSetupDesktop::reset() {
    for (QLineEdit *edit : {m_name, m_email, m_phone, m_password, m_repassword})
        edit->clear();
    m_gender->setCurrentIndex(-1);
    m_language->setCurrentIndex(-1);
    m_remember->setChecked(true);
    m_permission->setChecked(false);
    // as_const keeps the loop from detaching the hash, which a range loop over a shared, non-const
    // Qt container would do.
    for (QLabel *message : std::as_const(m_messages))
        message->hide();
}

void InitialSetupDesktop::logout() {
    // Not in the middle of a submission (its busy dialog stands then).
    if (m_submission->running())
        return;
    // The logout waits for the browser's logout page: say that it is working.
    if (!m_busy) {
        // Fetched from the navigator in the same way as in openBusyDialog(). Keeping it in m_busy
        // lets the handlers for loggedOut and logoutFailed close it, and keeps a repeated press
        // from stacking another dialog.
        showAnimationDialog(this, 17, QStringLiteral("Logging out..."));
        if (Navigator *navigator = Navigator::of(this))
            m_busy = qobject_cast<QDialog *>(navigator->top());
    }
    m_submission->logout();
}

// May be called when no dialog stands. m_busy is a QPointer, so it also reads as null once the
// dialog has been destroyed elsewhere, and no stale pointer reaches the navigator. It is cleared
// here in any case, because openBusyDialog() would otherwise take a dialog on its way out for a
// standing one.
void InitialSetupDesktop::closeBusyDialog() {
    Navigator *navigator = Navigator::of(this);
    if (navigator && m_busy)
        navigator->remove(m_busy);
    m_busy = nullptr;
}

// The last step after a successful submission. The navigator is looked up before the home screen
// is made, so leaving early does not strand a screen without an owner.
void InitialSetupDesktop::openHome() {
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        return;
    QPixmapCache::clear();
    MainScreenArgs args;
    args.authData = m_authData;
    args.webId = m_webId;
    args.page = QStringLiteral("home");
    // The same holder that the submission was given, so the home screen works with the same key
    // object and not with a new, empty one.
    args.secureKeyObject = m_holder;
    auto *home = new MainScreen(args);
    // Read before resetAll(), which may take this form and its submission down. After that call
    // only local values are used, and the notice is attached to the new home screen instead of
    // this one.
    const bool inMemory = m_submission->keyKeptInMemoryOnly();
    navigator->resetAll(home);
    if (inMemory)
        showAlertDialog(home, QStringLiteral("Security key"), QString::fromUtf8(inMemoryKeyNotice),
                        true);
}

} // namespace plovar
