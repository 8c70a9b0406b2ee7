/*
 * Fixes the variant to Mobile and passes the rest on; the base form then uses smaller margins and
 * makes no header or menu column, even as its own route.
 */
#pragma once

#include "screens/survey/edit_survey_form.h"

namespace plovar {

// The survey editor below desktop widths.
class EditSurveyMobile : public EditSurveyForm {
    Q_OBJECT
public:
    EditSurveyMobile(AuthDataPtr authData, QString webId, models::SurveyAnswers answers, int index,
                     SecureKeyHolder secureKeyObject, Route route = Route::Own,
                     QWidget *parent = nullptr)
        : EditSurveyForm(Variant::Mobile, std::move(authData), std::move(webId), std::move(answers),
                         index, std::move(secureKeyObject), route, parent) {}
};

} // namespace plovar
