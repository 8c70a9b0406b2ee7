/*
 * Builds the form where the patient enters a security key, and turns the outcome of a submission
 * or logout into the next screen. The key and the tick go to KeySubmission, which answers by
 * signals: checked leads to a new main screen, loggedOut to the login screen, and the others to an
 * error dialog over this page. The notifier m_keyValid carries the verdict: onChecked() writes it
 * and showStatus() paints it. Slots that replace this page put their dialogs on the new one.
 */
#include "screens/settings/enc_key_input.h"

#include "constants/app_texts.h"
#include "constants/colours.h"
#include "screens/main/main_screen.h"
#include "screens/main/page_table.h"
#include "screens/settings/key_page_parts.h"
#include "screens/settings/key_submission.h"
#include "shell/shell_services.h"
#include "utils/audio_explanation.h"
#include "utils/icons.h"
#include "utils/navigator.h"
#include "utils/responsive.h"
#include "utils/shell_log.h"
#include "widgets/alert_dialog.h"
#include "widgets/audio_icon_with_tooltip.h"
#include "widgets/busy_dialog.h"
#include "widgets/filled_button.h"
#include "widgets/plain_label.h"

#include <models/common/lasting_context.h>
#include <models/providers/app_state.h>

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace plovar {

namespace {

constexpr QRgb validGreen = 0xFF2E7D32;

const char *const deleteNote =
    "If you already have security key saved to the local device memory and want to delete it, "
    "simply input your security key, un-tick the box above and press Submit. The app will "
    "automatically delete the key from the local device memory.";

const char *const keyDidNotOpenPod =
    "That security key did not open your pod. Please check it and try again.";

} // namespace

// A null keyText or secureKeyObject is replaced by a fresh object, so the code below uses both
// without a check; keyValid and authData may stay null. The submission and the audio are built
// from members whose arguments have been moved from by then, so m_authData, m_webId and m_holder
// must stay declared ahead of them.
EncryptionKeyInput::EncryptionKeyInput(KeyValidNotifier *keyValid, KeyTextController keyText,
                                       QString webId, AuthDataPtr authData,
                                       SecureKeyHolder secureKeyObject,
                                       std::optional<bool> rememberKey, bool afterFailedAttempt,
                                       QWidget *parent)
    : QWidget(parent)
    , m_keyValid(keyValid)
    , m_keyText(keyText ? std::move(keyText) : std::make_shared<QString>())
    , m_webId(std::move(webId))
    , m_authData(std::move(authData))
    , m_holder(secureKeyObject ? std::move(secureKeyObject) : std::make_shared<SecureKey>())
    , m_submission(new KeySubmission(m_authData, m_webId, m_holder, shellServices(), this))
    , m_audio(new AudioExplanation(QStringLiteral("security_key_intro.mp3"),
                                   AudioLogEntry{m_webId, m_authData, QStringLiteral("Encrypt"),
                                                 QStringLiteral("Encryption-key-input")},
                                   this))
    , m_afterFailedAttempt(afterFailedAttempt) {
    setObjectName(QStringLiteral("encryptionKeyInput"));
    if (m_authData)
        shellServices().writeLogData(m_webId, *m_authData, QStringLiteral("Privacy"),
                                     QStringLiteral("Encrypt"), userActivityList().at(0));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 0);
    column->setSpacing(0);

    auto *heading = new QHBoxLayout;
    heading->addStretch(1);
    heading->addWidget(plainLabel(QStringLiteral("Security Key"), 25, QFont::Bold, Qt::black, this,
                                  QStringLiteral("keyInputHeading")));
    heading->addSpacing(8);
    heading->addWidget(audioButton(m_audio, 0, this));
    heading->addStretch(1);
    column->addLayout(heading);
    column->addSpacing(12);

    m_status = plainLabel(QString(), 15, QFont::Normal, colour(argb::alertRed), this,
                          QStringLiteral("keyStatus"));
    column->addWidget(m_status);
    column->addSpacing(12);

    // A verdict of either kind counts as known: false gives "Update security key" just as true
    // does. An empty value or a missing notifier asks the patient to enter one.
    const bool known = m_keyValid && m_keyValid->value().has_value();
    m_field = keyInputField(QStringLiteral("securityKeyField"),
                            known ? QStringLiteral("Update security key")
                                  : QStringLiteral("Please enter security key"),
                            this);
    // Filled before textChanged is connected, so the first text is not written back to the string
    // it came from.
    m_field->setText(*m_keyText);
    // The lambda holds its own share of the string, so what is typed reaches the string the caller
    // passed and can outlive this page.
    connect(m_field, &QLineEdit::textChanged, this,
            [text = m_keyText](const QString &typed) { *text = typed; });
    connect(m_field, &QLineEdit::returnPressed, this, &EncryptionKeyInput::submit);
    column->addWidget(m_field);
    column->addSpacing(10);

    m_remember = new QCheckBox(QStringLiteral("Remember security key on this device."), this);
    m_remember->setObjectName(QStringLiteral("rememberKeyBox"));
    // Never ticked on a guess: a patient who declined would get the key stored.
    m_remember->setChecked(rememberKey.value_or(false));
    // Connected after the first setChecked(), so that the starting state does not count as the
    // patient's own choice.
    connect(m_remember, &QCheckBox::toggled, this, [this] { m_rememberTouched = true; });
    // A given rememberKey wins and no read is made. Otherwise the stored flag is fetched, and the
    // box starts unticked until it arrives.
    if (!rememberKey && shellServices().getEncKeyCheckbox) {
        // The read may end after the page was left: it answers through a
        // lasting context, and only while the page is there.
        QPointer<EncryptionKeyInput> self(this);
        shellServices()
            .getEncKeyCheckbox(m_webId)
            .then(models::lastingContext(),
                  [self](bool stored) {
                      // A box the patient has already toggled keeps its state: ticked and then
                      // unticked during the read, it stays unticked even when the stored flag is
                      // true.
                      if (self && !self->m_rememberTouched) {
                          // Without the blocker this setChecked() could emit toggled and mark the
                          // box as touched by the patient.
                          const QSignalBlocker quiet(self->m_remember);
                          self->m_remember->setChecked(stored);
                      }
                  })
            .onFailed(models::lastingContext(), [](const std::exception &error) {
                qCWarning(lcShell) << "the remember flag could not be read:" << error.what();
            });
    }
    m_remember->setCursor(Qt::PointingHandCursor);
    m_remember->setStyleSheet(QStringLiteral(
        "QCheckBox { font-size: 13px; font-weight: 600; color: #212121; spacing: 10px; }"));
    column->addWidget(m_remember);
    column->addSpacing(6);
    column->addWidget(plainLabel(QString::fromUtf8(rememberKeyNotice), 12, QFont::Normal,
                                 colour(argb::alertRed), this, QStringLiteral("rememberNotice"),
                                 Qt::AlignLeft | Qt::AlignVCenter));
    column->addSpacing(14);

    auto *submitButton = filledButton(QStringLiteral("Submit"), QStringLiteral("submitKeyButton"),
                                      QStringLiteral("background: %1; color: white; "
                                                     "font-size: 15px;")
                                          .arg(colour(argb::sandForText).name()),
                                      8, this);
    connect(submitButton, &QPushButton::clicked, this, &EncryptionKeyInput::submit);
    column->addWidget(submitButton);
    column->addSpacing(12);

    auto *note =
        plainLabel(QString::fromUtf8(deleteNote), 12, QFont::Normal, colour(validGreen), this,
                   QStringLiteral("deleteKeyNote"), Qt::AlignLeft | Qt::AlignVCenter);
    QFont italic = note->font();
    italic.setItalic(true);
    note->setFont(italic);
    column->addWidget(note);
    column->addSpacing(20);

    column->addWidget(webIdBlock(QStringLiteral("WebID"), 25, m_webId, this));
    column->addSpacing(10);

    auto *logoutRow = new QHBoxLayout;
    logoutRow->addStretch(1);
    auto *logoutButton = new QToolButton(this);
    logoutButton->setObjectName(QStringLiteral("logoutButton"));
    logoutButton->setText(QStringLiteral("LOGOUT"));
    logoutButton->setIcon(tintedIcon(QStringLiteral("logout"), Qt::black));
    logoutButton->setIconSize({24, 24});
    logoutButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    logoutButton->setCursor(Qt::PointingHandCursor);
    logoutButton->setStyleSheet(
        QStringLiteral("QToolButton#logoutButton { color: black; font-weight: bold; border: none; "
                       "padding: 6px 10px; border-radius: 6px; background: transparent; }"
                       "QToolButton#logoutButton:hover, QToolButton#logoutButton:focus "
                       "{ background: #F5EDDE; }"));
    connect(logoutButton, &QToolButton::clicked, this, &EncryptionKeyInput::logout);
    logoutRow->addWidget(logoutButton);
    column->addLayout(logoutRow);

    column->addStretch(1);
    column->addWidget(new PageFoot(this));

    // The signal reports later changes alone, so showStatus() also runs once directly; that call
    // covers a page without a notifier too.
    if (m_keyValid)
        connect(m_keyValid, &KeyValidNotifier::valueChanged, this, &EncryptionKeyInput::showStatus);
    showStatus();

    connect(m_submission, &KeySubmission::checked, this, &EncryptionKeyInput::onChecked);
    connect(m_submission, &KeySubmission::refused, this, [this](const QString &message) {
        showAlertDialog(this, QStringLiteral("ERROR!"), message, true);
    });
    // The page stays as it was, so that the key can be submitted again.
    connect(m_submission, &KeySubmission::stopped, this, [this](const QString &message) {
        showAlertDialog(this, QStringLiteral("ERROR!"), message, true);
    });
    // The busy dialog is closed while this page is still in place. The login screen then takes
    // over and carries the notice, because this page is no longer on top; an empty notice shows no
    // dialog.
    connect(m_submission, &KeySubmission::loggedOut, this, [this](const QString &notice) {
        closeBusyDialog(this, m_logoutBusy);
        Navigator *navigator = Navigator::of(this);
        if (!navigator)
            return;
        QWidget *login = makeLoginScreen();
        navigator->replaceTop(login);
        if (!notice.isEmpty())
            showAlertDialog(login, QStringLiteral("Logged out"), notice, true);
    });
    // There is no navigation here: the page stays, and logout can be pressed again once the busy
    // dialog is closed.
    connect(m_submission, &KeySubmission::logoutFailed, this, [this](const QString &message) {
        closeBusyDialog(this, m_logoutBusy);
        showAlertDialog(this, QStringLiteral("ERROR!"),
                        QStringLiteral("Your security key could not be removed from this device, "
                                       "so you are still logged in. ") +
                            message,
                        false);
    });
}

// No verdict asks for a key, true confirms it, and false has two wordings: with afterFailedAttempt
// set, the text says that the key did not open the pod. For an empty or true verdict that flag has
// no effect.
QString EncryptionKeyInput::statusText(std::optional<bool> keyValid, bool afterFailedAttempt) {
    if (!keyValid)
        return QStringLiteral("Please enter security key to encrypt your data.");
    if (*keyValid)
        return QStringLiteral("Your security key is valid.");
    return afterFailedAttempt ? QString::fromUtf8(keyDidNotOpenPod)
                              : QStringLiteral("Your security key is invalid.");
}

// A missing notifier reads as no verdict. Green needs a true value: value_or(false) maps both
// empty and false to red, so the request to enter a key is red as well.
void EncryptionKeyInput::showStatus() {
    const std::optional<bool> value = m_keyValid ? m_keyValid->value() : std::nullopt;
    m_status->setText(statusText(value, m_afterFailedAttempt));
    QPalette palette = m_status->palette();
    palette.setColor(QPalette::WindowText,
                     value.value_or(false) ? colour(validGreen) : colour(argb::alertRed));
    m_status->setPalette(palette);
}

// Hands over the text and the tick as they are now and returns no result; the outcome arrives
// through the signals connected in the constructor.
void EncryptionKeyInput::submit() {
    m_submission->submit(m_field->text(), m_remember->isChecked());
}

// The dialog opens before logout() is called, so that loggedOut or logoutFailed finds it to close
// however soon they come. A second press while it is open adds no second dialog.
void EncryptionKeyInput::logout() {
    // The logout waits for the browser's logout page: say that it is working.
    if (!m_logoutBusy && !m_submission->running())
        m_logoutBusy = openBusyDialog(this, QStringLiteral("Logging out..."));
    m_submission->logout();
}

// Ends a submission by replacing this page. The verdict goes into the notifier first, so it is
// recorded even when there is no navigator and the method stops early. keyInForce is passed on for
// a valid key alone.
void EncryptionKeyInput::onChecked(bool valid, const QString &keyInForce) {
    if (m_keyValid)
        m_keyValid->setValue(valid);
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        return;
    MainScreenArgs args;
    args.authData = m_authData;
    args.webId = m_webId;
    args.secureKeyObject = m_holder;
    args.keyValid = valid;
    if (valid) {
        args.page = QStringLiteral("home");
        args.plainKey = keyInForce;
    } else {
        // Set before the MainScreen below is built, so the index is already in place when that
        // screen is constructed.
        models::AppState::instance().setSettingTabIndex(0);
        args.page = QStringLiteral("setting");
        // The next page says that this key did not open the pod; its box
        // shows the flag just written.
        args.keyAttemptFailed = true;
    }
    // Read before replaceTop(), as m_submission is a child of this page. After that call only the
    // locals next and inMemory are used, so nothing there depends on this page still existing.
    const bool inMemory = valid && m_submission->keyKeptInMemoryOnly();
    auto *next = new MainScreen(args);
    navigator->replaceTop(next);
    if (inMemory)
        showAlertDialog(next, QStringLiteral("Security key"), QString::fromUtf8(inMemoryKeyNotice),
                        true);
}

} // namespace plovar
