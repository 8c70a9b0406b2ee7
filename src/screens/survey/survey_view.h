#pragma once

#include "shell/signed_in.h"

#include <models/common/ordered_map.h>
#include <models/survey/survey_data.h>

#include <QList>
#include <QWidget>

class QAbstractButton;
class QLabel;
class QVBoxLayout;

namespace plovar {

class DataTable;

// The three tables of the survey answers, in the order they are shown.
enum class SurveyTable { PersonalInformation, SurveyPublic, SurveyPrivate };

struct SurveyEntry {
    QString label;
    QString answer;
    bool operator==(const SurveyEntry &other) const = default;
};

QString surveyTableTitle(SurveyTable table);
// A table's entries in their order, each answer exactly as its map holds it
// ("" when absent): the name from the personal details, the rest from the
// public or the private answers.
QList<SurveyEntry> surveyTableEntries(SurveyTable table,
                                      const models::OrderedMap<QString> &vcardInfo,
                                      const models::SurveyAnswers &answers);
// The size of a table's title for the window width.
double surveyTableTitleSize(SurveyTable table, double windowWidth, bool desktop);

// The read-only view of the survey answers: the title "Survey Data" with an
// edit button, and the tables "Personal Information", "Survey Public" and
// "Survey Private". The desktop variant sets two entries side by side in a
// row, the mobile one one entry a row and scrolls its tables itself. The edit
// button opens the editor of the same variant over the current page.
class SurveyView : public QWidget {
    Q_OBJECT
public:
    enum class Variant { Desktop, Mobile };

    SurveyView(Variant variant, AuthDataPtr authData, QString webId,
               models::OrderedMap<QString> vcardInfo, models::SurveyAnswers answers,
               SecureKeyHolder secureKeyObject, QWidget *parent = nullptr);

    Variant variant() const { return m_variant; }
    DataTable *table(SurveyTable table) const { return m_tables.value(int(table)); }
    QAbstractButton *editButton() const { return m_edit; }

private:
    void openEditor();
    void relayout(const QSize &window);

    Variant m_variant;
    AuthDataPtr m_authData;
    QString m_webId;
    models::OrderedMap<QString> m_vcardInfo;
    models::SurveyAnswers m_answers;
    SecureKeyHolder m_secureKeyObject;
    QAbstractButton *m_edit = nullptr;
    QList<DataTable *> m_tables;
    QList<QWidget *> m_panels;
};

} // namespace plovar
