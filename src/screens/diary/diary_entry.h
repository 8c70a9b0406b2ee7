#pragma once

#include "screens/diary/diary_questions.h"
#include "screens/diary/diary_save.h"
#include "shell/signed_in.h"

#include <QPointer>
#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace plovar {

// The purpose drop-down of one bush-medicine question: "I have this for "
// and a choice of the purposes, stored under the item's lower-case name and
// the part word.
class DropDownQuestion : public QWidget {
    Q_OBJECT
public:
    DropDownQuestion(const QString &question, const QString &lowerCaseName, const QString &partWord,
                     QWidget *parent = nullptr);

    QComboBox *comboBox() const { return m_box; }
    // Shows the purpose stored now (none when there is none).
    void sync();

private:
    QString m_name;
    QString m_part;
    QComboBox *m_box;
};

// The food diary form of the Diary tab. The patient ticks the foods of four
// sections, answers how often for each ticked item (and, for bush medicines,
// what for), lists what the sections lack under "Other", and SAVE writes it
// all as the diary record. Every answer lives in the app state, so leaving
// the page, or saving, keeps them for the rest of the run; unticking an item
// hides its questions but keeps its answers.
class DiaryEntry : public QWidget {
    Q_OBJECT
public:
    DiaryEntry(AuthDataPtr authData, QString webId, SecureKeyHolder secureKeyObject,
               QWidget *parent = nullptr);

    // SAVE, once the form is shown (null while the stored answers are read,
    // and when they could not be).
    QPushButton *saveButton() const { return m_save; }
    bool isSaving() const { return !m_running.isNull(); }

    // The answers as the app state holds them now.
    static models::DiaryAnswers currentAnswers();

signals:
    // A save ended; after a refusal or failure its popup is open.
    void saveFinished(const plovar::DiarySaveOutcome &outcome);
    // The form is shown, with the answers of this run or the stored ones.
    void formShown();

private:
    struct Card {
        diary::SectionKind section;
        QString item;
        QCheckBox *tick;
        QWidget *followUp;
    };
    struct FrequencyGroup {
        QString key;
        QButtonGroup *group;
    };

    // The stored record is read into the app state first, the first time the
    // diary opens in a run (for each patient); until then, and when it cannot
    // be read, no form is shown, so that no save can replace what the pod
    // holds with less.
    void readStoredAnswers();
    void showReadFailure(const QString &reason);
    void showInPlaceOfForm(QWidget *widget);
    void dropPlaceholder();
    void buildForm();
    QWidget *buildCheckboxList(const diary::Section &section, QWidget *parent);
    QWidget *buildItemCard(const diary::Section &section, const QString &item, QWidget *parent);
    QWidget *buildFrequencyOptions(const diary::Section &section, const QString &item,
                                   QWidget *parent);
    QWidget *buildRadioOptions(const QString &item, const QString &partWord,
                               const QString &objectName, QWidget *parent);
    QPlainTextEdit *buildOtherField(const diary::Section &section, QWidget *parent);
    void setFrequency(const QString &item, const QString &partWord, const QString &frequency);
    void savFile();

    void syncTicks(diary::SectionKind section);
    void syncFrequencies();
    void syncPurposes();

    AuthDataPtr m_authData;
    QString m_webId;
    SecureKeyHolder m_holder;
    QList<Card> m_cards;
    QList<FrequencyGroup> m_frequencyGroups;
    QList<DropDownQuestion *> m_purposeBoxes;
    QVBoxLayout *m_column = nullptr;
    QPointer<QWidget> m_placeholder; // the loading view or the read failure
    QPushButton *m_save = nullptr;
    QPointer<DiarySave> m_running;
};

} // namespace plovar
