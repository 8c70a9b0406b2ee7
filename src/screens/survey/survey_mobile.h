#pragma once

#include "screens/survey/survey_view.h"

namespace plovar {

// The survey answers below desktop widths: one entry to a table row, the
// tables scrolling below the title.
class SurveyMobile : public SurveyView {
    Q_OBJECT
public:
    SurveyMobile(AuthDataPtr authData, QString webId, models::OrderedMap<QString> vcardInfo,
                 models::SurveyAnswers answers, SecureKeyHolder secureKeyObject,
                 QWidget *parent = nullptr)
        : SurveyView(Variant::Mobile, std::move(authData), std::move(webId), std::move(vcardInfo),
                     std::move(answers), std::move(secureKeyObject), parent) {}
};

} // namespace plovar
