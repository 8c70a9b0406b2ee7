#pragma once

#include "shell/signed_in.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include "widgets/action_dialog.h"

class QWidget;

namespace plovar {

// The edits of one profile card: per editable value the text typed so far
// (preset from the profile map when the card is made, and kept when a dialog
// is cancelled or refused), the edit dialog and its save.
//
// Save, in order: the text must match the value's pattern ("Invalid <key>"
// otherwise, over the edit dialog, which stays open); the value is written
// into the pod (a refusal or a conflict is shown and the dialog stays open;
// nothing changes); the card is told (saved()); the activity-log entry is
// appended without waiting; the stored security key is read and checked; and
// the whole route stack is replaced by a new home page, which reads the
// profile again. A failed key read or check ends the save there. A write of
// which the pod could not tell whether it holds it closes the dialog and
// leads to a new home page too, with the message over it: the profile is
// read again before any further edit.
class ProfileFieldEditor : public QObject {
    Q_OBJECT
public:
    ProfileFieldEditor(MainScreenArgs args, QString logSubject, QWidget *card);

    // Keeps a text for the key, preset from the profile map ("" for "N/A").
    void addField(const QString &key);
    QString text(const QString &key) const { return m_texts.value(key); }

    // Opens the edit dialog of the key (a double tap on its row).
    void openEditor(const QString &key);
    // The dialog open now, if any.
    ActionDialog *dialog() const { return m_dialog; }

    // Writes a value at once, without a dialog and without the move (the
    // identity choice): saved() or failed() follows.
    void writeNow(const QString &key, const QString &value);

signals:
    // The pod holds the new value.
    void saved(const QString &key, const QString &value);
    // The write failed with that message, which the patient was shown.
    void failed(const QString &key, const QString &message);

private:
    void save(const QString &key);
    void write(const QString &key, const QString &value, bool thenGoHome);
    // With a message, shows it over the new home page.
    void goHome(const QString &message = {});

    MainScreenArgs m_args;
    QString m_logSubject;
    QWidget *m_card;
    QHash<QString, QString> m_texts;
    QPointer<ActionDialog> m_dialog;
    // A write whose outcome is unknown: the home page is read again first.
    bool m_readingAgain = false;
};

} // namespace plovar
