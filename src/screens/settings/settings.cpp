/*
 * Lays out the form for changing the security key and turns the signals of a KeyChangeFlow into
 * dialogs. changeKey passes the three fields to the flow, and askConfirmation carries the
 * patient's answer back to it. A busy dialog stands from the changing signal until failed or
 * succeeded, and after a success the top screen is replaced by a new one on the settings page. The
 * checks and the change itself belong to the flow, so this widget keeps little state beyond the
 * busy dialog.
 */
#include "screens/settings/settings.h"

#include "constants/app_texts.h"
#include "constants/colours.h"
#include "screens/main/main_screen.h"
#include "screens/settings/key_change_flow.h"
#include "screens/settings/key_page_parts.h"
#include "shell/shell_services.h"
#include "utils/icons.h"
#include "utils/navigator.h"
#include "utils/responsive.h"
#include "widgets/action_dialog.h"
#include "widgets/alert_dialog.h"
#include "widgets/busy_dialog.h"
#include "widgets/filled_button.h"
#include "widgets/key_field.h"
#include "widgets/plain_label.h"

#include <models/common/lasting_context.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace plovar {

namespace {

constexpr QRgb keyIconColour = 0xFFD89E7A;

} // namespace

// The flow is built from the members because the parameters have been moved from by then. Members
// are initialised in the order of their declaration, so m_flow has to stay declared after m_webId,
// m_authData and m_holder. A null key holder becomes a new SecureKey that the flow and the next
// screen share.
Settings::Settings(models::KeyStore &store, QString webId, AuthDataPtr authData,
                   SecureKeyHolder secureKeyObject, QWidget *parent)
    : QWidget(parent)
    , m_webId(std::move(webId))
    , m_authData(std::move(authData))
    , m_holder(secureKeyObject ? std::move(secureKeyObject) : std::make_shared<SecureKey>())
    , m_flow(new KeyChangeFlow(store, m_webId, m_authData, m_holder, shellServices(), this)) {
    setObjectName(QStringLiteral("settings"));
    // Logs a visit each time the widget is made, so coming back from another tab counts again.
    // Without a login there is no data to log with, and the pointer must not be dereferenced.
    if (m_authData)
        shellServices().writeLogData(m_webId, *m_authData, QStringLiteral("Privacy"),
                                     QStringLiteral("Settings"), userActivityList().at(0));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 0);
    column->setSpacing(0);
    column->addWidget(plainLabel(QStringLiteral("App Settings"), 25, QFont::Bold, Qt::black, this,
                                 QStringLiteral("settingsHeading")));
    column->addSpacing(18);

    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(10);
    auto *key = new QLabel(this);
    key->setObjectName(QStringLiteral("keyIcon"));
    // The pixmap is drawn at the widget's own pixel ratio, so 32 by 32 means logical pixels.
    key->setPixmap(tintedPixmap(iconPath(QStringLiteral("key")), colour(keyIconColour), {32, 32},
                                devicePixelRatioF()));
    titleRow->addWidget(key);
    m_title = plainLabel(QStringLiteral("Change Security Key"), 30, QFont::DemiBold, Qt::black,
                         this, QStringLiteral("changeKeyTitle"), Qt::AlignLeft | Qt::AlignVCenter);
    titleRow->addWidget(m_title, 1);
    column->addLayout(titleRow);
    column->addSpacing(14);

    m_current = keyInputField(QStringLiteral("currentKeyField"),
                              QStringLiteral("Your current security key"), this);
    m_new = keyInputField(QStringLiteral("newKeyField"), QStringLiteral("New security key"), this);
    m_repeat = keyInputField(QStringLiteral("repeatKeyField"),
                             QStringLiteral("Repeat new security key"), this);
    // Top to bottom, the fields stand in the order in which changeKey hands their texts to the
    // flow.
    for (QLineEdit *field : {m_current, m_new, m_repeat}) {
        column->addWidget(field);
        column->addSpacing(12);
    }
    column->addSpacing(6);

    auto *change = filledButton(QStringLiteral("Change key"), QStringLiteral("changeKeyButton"),
                                QStringLiteral("background: %1; color: white; "
                                               "font-size: 15px;")
                                    .arg(colour(argb::sandForText).name()),
                                8, this);
    connect(change, &QPushButton::clicked, this, &Settings::changeKey);
    column->addWidget(change);
    column->addSpacing(24);

    column->addWidget(webIdBlock(QStringLiteral("Your WebID"), 20, m_webId, this));

    column->addStretch(1);
    column->addWidget(new PageFoot(this));

    // Unlike the failed handler, this one closes no busy dialog, since that opens only on the
    // changing signal.
    connect(m_flow, &KeyChangeFlow::refused, this, [this](const QString &message) {
        showAlertDialog(this, QStringLiteral("ERROR!"), message, false);
    });
    connect(m_flow, &KeyChangeFlow::confirmationNeeded, this, &Settings::askConfirmation);
    // The dialog just opened is fetched from the top of the navigator and remembered, so that
    // closeBusyDialog can take away this very dialog even when another has been put over it.
    connect(m_flow, &KeyChangeFlow::changing, this, [this] {
        showAnimationDialog(this, 17, QStringLiteral("Changing the security key!"));
        if (Navigator *navigator = Navigator::of(this))
            m_busy = qobject_cast<QDialog *>(navigator->top());
    });
    // The busy dialog goes first, so that the message does not appear on top of it.
    connect(m_flow, &KeyChangeFlow::failed, this, [this](const QString &message) {
        closeBusyDialog();
        showAlertDialog(this, QStringLiteral("ERROR!"), message, false);
    });
    // The new screen waits for the alert's future. That continuation runs in a context other than
    // this widget, which may be gone by then, hence the QPointer.
    connect(m_flow, &KeyChangeFlow::succeeded, this, [this] {
        closeBusyDialog();
        showAlertDialog(this, QStringLiteral("SUCCESS!"), QLatin1String(KeyChangeFlow::changed),
                        false)
            .then(models::lastingContext(), [self = QPointer<Settings>(this)] {
                if (self)
                    self->openSettings();
            });
    });
}

// The texts go over as typed, neither trimmed nor compared here; the answer comes back through the
// flow's signals.
void Settings::changeKey() {
    m_flow->check(m_current->text(), m_new->text(), m_repeat->text());
}

void Settings::askConfirmation() {
    // The title and the content are made without a parent because the dialog that takes them does
    // not exist yet.
    QLabel *title =
        plainLabel(QStringLiteral("Please Confirm"), 20, QFont::Medium, colour(argb::black87),
                   nullptr, QStringLiteral("confirmTitle"), Qt::AlignLeft | Qt::AlignVCenter);
    auto *content = new QWidget;
    auto *lines = new QVBoxLayout(content);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(0);
    lines->addWidget(plainLabel(QStringLiteral("Are you sure you want to change the security key?"),
                                14, QFont::Normal, Qt::black, content,
                                QStringLiteral("confirmQuestion"), Qt::AlignLeft | Qt::AlignTop));
    // Leaves two lines of the content's own font free, so the gap grows with the font: a line
    // height of 17 gives 34 pixels.
    lines->addSpacing(2 * content->fontMetrics().height());
    lines->addWidget(plainLabel(QStringLiteral("Make sure to remember the new key as we do not "
                                               "save that in your POD."),
                                14, QFont::Normal, colour(argb::alertRed), content,
                                QStringLiteral("confirmWarning"), Qt::AlignLeft | Qt::AlignTop));
    auto *dialog =
        new ActionDialog(title, content, {QStringLiteral("Confirm"), QStringLiteral("Cancel")},
                         true, dialogHost(this));
    dialog->setObjectName(QStringLiteral("confirmKeyChange"));
    // Confirm, Cancel or a tap outside: the dialog closes first, then the
    // change runs or ends.
    auto choice = std::make_shared<int>(-1);
    // The index is kept in shared memory because this function has returned long before a button
    // is pressed. It stays -1 when the dialog closes without a button.
    connect(dialog, &ActionDialog::actionChosen, dialog, [choice](int index) { *choice = index; });
    showActionDialog(this, dialog)
        .then(models::lastingContext(), [flow = QPointer<KeyChangeFlow>(m_flow), choice] {
            // The flow is a child of this widget and may have been deleted with it while the
            // dialog was open.
            if (!flow)
                return;
            // 0 is "Confirm" by its place in the button list. Both 1, "Cancel", and -1, no button,
            // end in cancel, so the flow hears of a refusal too and is not left waiting.
            if (*choice == 0)
                flow->confirm();
            else
                flow->cancel();
        });
}

// Has no effect when no busy dialog is known. As a QPointer, m_busy is also null once the dialog
// has been deleted by something else, so a dead dialog is not handed to the navigator.
void Settings::closeBusyDialog() {
    Navigator *navigator = Navigator::of(this);
    if (navigator && m_busy)
        navigator->remove(m_busy);
    m_busy = nullptr;
}

// Builds a new main screen instead of refreshing this one. keyValid is set to true because this
// runs after a successful change; it is the value for which settingTabs gives the six tabs. The
// key holder is the one the flow worked with.
void Settings::openSettings() {
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        return;
    MainScreenArgs args;
    args.authData = m_authData;
    args.webId = m_webId;
    args.page = QStringLiteral("setting");
    args.keyValid = true;
    args.secureKeyObject = m_holder;
    // This widget may go with the screen that is replaced, so no member is used after this call.
    navigator->replaceTop(new MainScreen(args));
}

void Settings::fitTitle() {
    QFont font = m_title->font();
    // Only the pixel size is changed on a copy of the font, which keeps the title's weight. The
    // choice is made anew at each resize, so the title shrinks to 20 and returns to 30 as the
    // window changes.
    font.setPixelSize(Responsive::isSmallMobile(this) ? 20 : 30);
    m_title->setFont(font);
}

void Settings::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    fitTitle();
}

} // namespace plovar
