#pragma once

#include "shell/moves.h"
#include "shell/signed_in.h"

#include <models/common/ordered_map.h>
#include <models/survey/survey_data.h>
#include <models/survey/survey_update.h>

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <map>
#include <vector>

class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace plovar {

class SideMenu;
class TopHeader;

// One drop-down answer of the survey editor: what the form first showed and
// the option the patient picked last (the same until the first pick).
struct SurveyDropDown {
    QString initial;
    QString current;
};

// One question of the survey editor, in the order of the form.
struct SurveyQuestion {
    QString label;
    QString key;         // the answer key (and the field's object name)
    bool isPublic;       // the answer map that gives its starting value
    QStringList options; // empty for a text field
    bool yesNo = false;  // the stored "true" shows as "Yes", anything else as "No"
};
const std::vector<SurveyQuestion> &surveyQuestions();

// The survey editor: the postcode under "PERSONAL INFO" and twenty-two survey
// questions under "SURVEY DATA", filled with the stored answers once, when
// the page is made, below a header that stays in place. UPDATE writes the
// changed answers and opens the survey view; Cancel leaves without writing.
//
// Route::Own: the editor is a route of its own, pushed over the survey view;
// Cancel pops it, and the desktop variant brings the top header and the side
// menu column at desktop widths. Route::Page: the editor is the page of a main
// screen ("editSurvey"), which already frames it; Cancel opens the survey view.
// The side menu is the drawer of the mobile variant, and of the desktop
// variant on desktop-wide windows.
class EditSurveyForm : public QWidget {
    Q_OBJECT
public:
    enum class Variant { Desktop, Mobile };
    enum class Route { Own, Page };

    EditSurveyForm(Variant variant, AuthDataPtr authData, QString webId,
                   models::SurveyAnswers answers, int index, SecureKeyHolder secureKeyObject,
                   Route route, QWidget *parent = nullptr);

    Variant variant() const { return m_variant; }
    const SurveyDropDown &dropDown(const QString &key) const;
    // Every answer of the form: old and new value, keyed by answer key.
    models::OrderedMap<models::AnswerEdit> edits() const;
    QPushButton *updateButton() const { return m_update; }
    QPushButton *cancelButton() const { return m_cancel; }

    // UPDATE: writes the changes, then opens the survey view; a refused
    // write shows "ERROR!" and keeps the form as it is. A write of which the
    // pod could not tell whether it holds it opens the view too, which reads
    // the answers again, with "ERROR!" over it.
    void submit();
    void cancel();

private:
    QWidget *createInputField(const QString &label, QLineEdit *controller, int rowHeight = 25);
    QWidget *createDropdownField(const SurveyQuestion &question, SurveyDropDown *holder);
    void openSurveyView();
    Move surveyViewMove() const;
    void relayout(const QSize &window);

    Variant m_variant;
    AuthDataPtr m_authData;
    QString m_webId;
    models::SurveyAnswers m_answers;
    SecureKeyHolder m_secureKeyObject;
    Route m_route;
    QHash<QString, QLineEdit *> m_controllers;
    std::map<QString, SurveyDropDown> m_holders; // node-based: the fields keep pointers
    QPushButton *m_update = nullptr;
    QPushButton *m_cancel = nullptr;
    QPointer<TopHeader> m_header;
    QPointer<SideMenu> m_sideMenu;
    bool m_sending = false;
};

} // namespace plovar
