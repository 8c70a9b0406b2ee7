/*
 * Fixes the variant to Desktop and hands the other arguments on, so layout, entries and saving are
 * all the work of EditSurveyForm; without a route argument the editor is its own route.
 */
#pragma once

#include "screens/survey/edit_survey_form.h"

namespace plovar {

// The survey editor at desktop widths.
class EditSurveyDesktop : public EditSurveyForm {
    Q_OBJECT
public:
    EditSurveyDesktop(AuthDataPtr authData, QString webId, models::SurveyAnswers answers, int index,
                      SecureKeyHolder secureKeyObject, Route route = Route::Own,
                      QWidget *parent = nullptr)
        : EditSurveyForm(Variant::Desktop, std::move(authData), std::move(webId),
                         std::move(answers), index, std::move(secureKeyObject), route, parent) {}
};

} // namespace plovar
