/*
 * Runs the edits of a profile card from the typed text to the pod and on to a new home page. The
 * dialog writes each change into m_texts; save() checks that text and hands it to write(), which
 * writeNow() also uses, without the check and without the move. The asynchronous steps may finish
 * after the card is gone, so they run on a lasting context and look at a guarded pointer before
 * they touch the editor. Once the outcome of a write is unknown, m_readingAgain blocks this editor
 * for good.
 */
#include "home/profile_field_editor.h"

#include "constants/app_texts.h"
#include "constants/colours.h"
#include "home/edit_profile.h"
#include "home/field_rules.h"
#include "shell/moves.h"
#include "shell/secure_storage.h"
#include "shell/shell_services.h"
#include "utils/navigator.h"
#include "utils/read_failure.h"
#include "utils/save_failure.h"
#include "utils/shell_log.h"
#include "widgets/action_dialog.h"
#include "widgets/alert_dialog.h"
#include "widgets/plain_label.h"

#include <models/common/key_store.h>
#include <models/providers/app_state.h>

#include <models/common/lasting_context.h>

#include <QPointer>

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace plovar {

ProfileFieldEditor::ProfileFieldEditor(MainScreenArgs args, QString logSubject, QWidget *card)
    : QObject(card)
    , m_args(std::move(args))
    , m_logSubject(std::move(logSubject))
    , m_card(card) {}

void ProfileFieldEditor::addField(const QString &key) {
    // "N/A" is how the profile marks a value it has not got: the dialog then
    // opens empty, showing its hint.
    const QString stored = models::AppState::instance().profData().value(key);
    // Calling this again for a key replaces what the patient has typed so far.
    m_texts.insert(key, stored == QLatin1String("N/A") ? QString() : stored);
}

void ProfileFieldEditor::openEditor(const QString &key) {
    const FieldRule *rule = fieldRule(key);
    // A key without a rule opens nothing. A second double tap is ignored while a dialog is open,
    // so one dialog at a time writes into m_texts.
    if (!rule || m_dialog || m_readingAgain)
        return;
    QLabel *title = plainLabel(rule->title, 20, QFont::Medium, colour(argb::black87), nullptr,
                               QStringLiteral("editDialogTitle"), Qt::AlignLeft | Qt::AlignVCenter);
    auto *field = new QLineEdit;
    field->setObjectName(QStringLiteral("editField"));
    field->setPlaceholderText(rule->hint);
    field->setText(m_texts.value(key));
    field->setMinimumWidth(240);
    field->setStyleSheet(QStringLiteral("QLineEdit { font-size: 16px; padding: 6px 2px; }"));
    if (rule->numeric)
        field->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    // Connected after setText(), so the preset is not reported as a change. Typing goes straight
    // into m_texts, which is why the text outlives a cancelled dialog.
    connect(field, &QLineEdit::textChanged, this,
            [this, key](const QString &text) { m_texts.insert(key, text); });

    auto *dialog = new ActionDialog(
        title, field, {QStringLiteral("Save"), QStringLiteral("Cancel")}, true, dialogHost(m_card));
    dialog->setObjectName(QStringLiteral("editDialog"));
    dialog->setProperty("fieldKey", key);
    // The 0 is the place of "Save" in the button list above, as in the handler below; reordering
    // the buttons means changing both.
    dialog->setKeepsOpen(0);
    connect(dialog, &ActionDialog::actionChosen, this, [this, key](int index) {
        if (index == 0)
            save(key);
    });
    connect(field, &QLineEdit::returnPressed, this, [this, key] { save(key); });
    m_dialog = dialog;
    // The guarded pointer empties by itself only when the dialog is deleted; clearing it at
    // finished() lets the next double tap open an editor as soon as this one closes.
    connect(dialog, &QDialog::finished, this, [this] { m_dialog = nullptr; });
    showActionDialog(m_card, dialog);
    field->setFocus();
}

void ProfileFieldEditor::save(const QString &key) {
    const QString text = m_texts.value(key);
    if (!isValidField(text, key)) {
        showAlertDialog(m_card, invalidFieldTitle(key), invalidFieldMessage(key), false);
        return;
    }
    // The rules may turn the typed text into another form to store, so the value written can
    // differ from the one in m_texts.
    write(key, fieldValue(text, key), true);
}

void ProfileFieldEditor::writeNow(const QString &key, const QString &value) {
    write(key, value, false);
}

void ProfileFieldEditor::write(const QString &key, const QString &value, bool thenGoHome) {
    // Nothing sets the flag back to false: editing goes on with the editor of a new card, which
    // presets its texts from the profile as it is then.
    if (m_readingAgain)
        return;
    editPrivateProfile(key, value, m_args.authData, m_args.webId, m_args.secureKeyObject)
        .then(models::lastingContext(),
              [this, key, value, thenGoHome, self = QPointer<QObject>(this)] {
                  // The context outlives the editor, so this step runs even when the card was
                  // closed meanwhile. "this" may be used only after the check.
                  if (!self)
                      return;
                  // Comes before the move, while the card and its rows still exist to take the new
                  // value.
                  emit saved(key, value);
                  if (shellServices().writeLogData && m_args.authData)
                      shellServices().writeLogData(m_args.webId, *m_args.authData,
                                                   QStringLiteral("Home"), m_logSubject,
                                                   userActivityList().at(1));
                  if (thenGoHome)
                      goHome();
              })
        .onFailed(models::lastingContext(), [this, key, self = QPointer<QObject>(this)](
                                                const std::exception &error) {
            if (!self)
                return;
            const QString message = QString::fromUtf8(error.what());
            qCWarning(lcShell) << "the profile edit of" << key << "was not saved:" << message;
            // An expired login: only logging in again helps.
            if (leadToLoginAgain(m_card, std::current_exception(), m_args.authData, m_args.webId)) {
                emit failed(key, message);
                return;
            }
            // Tested after the expired login and before the general error, because the dialog must
            // not stay open for another try when the first write may have been stored.
            if (saveOutcomeUnknown(error)) {
                // The value may be stored: no further edit before the profile
                // is read again by a new home page.
                m_readingAgain = true;
                if (Navigator *navigator = Navigator::of(m_card); navigator && m_dialog)
                    navigator->remove(m_dialog);
                emit failed(key, message);
                goHome(message);
                return;
            }
            // In the remaining cases the dialog and its text stay, so the patient can press Save
            // again.
            showAlertDialog(m_card, QStringLiteral("ERROR!"), message, false);
            emit failed(key, message);
        });
}

void ProfileFieldEditor::goHome(const QString &message) {
    const MainScreenArgs args = m_args;
    models::getLocalStorageSecureKey(secureStorage(), m_args.webId)
        .then(models::lastingContext(),
              [this, args, message, self = QPointer<QObject>(this)](const QString &storedKey) {
                  // No look at the editor is needed to start the check, as it works from the
                  // copied arguments. The move does need the card, so the pointer is tested in the
                  // next step.
                  return shellServices()
                      .verifyEncKey(storedKey, *args.authData)
                      .then(models::lastingContext(), [this, args, message, storedKey,
                                                       self = QPointer<QObject>(this)](bool valid) {
                          if (!self)
                              return;
                          Move move;
                          move.kind = Move::Kind::ResetAll;
                          move.args = args.on(QStringLiteral("home"));
                          move.args.plainKey = storedKey;
                          // A key found not valid does not stop the move; the result travels with
                          // the arguments to the new home page.
                          move.args.keyValid = valid;
                          if (message.isEmpty())
                              performMove(m_card, move);
                          else
                              moveThenTell(m_card, move, QStringLiteral("ERROR!"), message);
                      });
              })
        .unwrap()
        .onFailed(models::lastingContext(), [](const std::exception &error) {
            // A failed key read or check is logged and nothing more: no move is made and the
            // patient sees no message from here.
            qCWarning(lcShell) << "the security key could not be checked after an edit:"
                               << error.what();
        });
}

} // namespace plovar
