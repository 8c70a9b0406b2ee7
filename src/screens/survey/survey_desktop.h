#pragma once

#include "screens/survey/survey_view.h"

namespace plovar {

// The survey answers at desktop widths: two entries to a table row.
class SurveyDesktop : public SurveyView {
    Q_OBJECT
public:
    SurveyDesktop(AuthDataPtr authData, QString webId, models::OrderedMap<QString> vcardInfo,
                  models::SurveyAnswers answers, SecureKeyHolder secureKeyObject,
                  QWidget *parent = nullptr)
        : SurveyView(Variant::Desktop, std::move(authData), std::move(webId), std::move(vcardInfo),
                     std::move(answers), std::move(secureKeyObject), parent) {}
};

} // namespace plovar
