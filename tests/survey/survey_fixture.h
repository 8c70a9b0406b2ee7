// What the survey screen tests share: a window holding a route stack, the
// answers of a filled survey, and the cells of the answer tables.
#pragma once

#include "screens/main/main_screen.h"
#include "utils/navigator.h"
#include "widgets/data_table.h"

#include <models/survey/survey_data.h>

#include <QStackedWidget>
#include <QStringList>
#include <QWidget>

namespace plovar::test {

// A window holding a route stack, as the app's window does.
struct Window {
    explicit Window(int width = 414, int height = 873) {
        host = new QStackedWidget(&widget);
        navigator = new Navigator(host);
        resize(width, height);
    }
    void resize(int width, int height = 873) {
        widget.resize(width, height);
        host->setGeometry(widget.rect());
    }
    template<typename T>
    T *topAs() const {
        return qobject_cast<T *>(navigator->top());
    }
    QString topPage() const {
        auto *main = qobject_cast<MainScreen *>(navigator->topPage());
        return main ? main->controller()->args().page : QString();
    }

    QWidget widget;
    QStackedWidget *host;
    Navigator *navigator;
};

// The answers of a filled survey: the public ones, then the private ones.
inline models::SurveyAnswers filledAnswers() {
    return {{{"knowsSkinName", "Yes"},
             {"connectHealthRecord", "true"},
             {"contactFurther", "false"},
             {"contactMethod", "Phone"},
             {"identity", "Aboriginal"},
             {"tribe", "Arrernte"},
             {"knowsFamilyName", "No"}},
            {{"postCode", "0870"},
             {"tribeIsland", "Thursday Island"},
             {"inIsland", "No"},
             {"durationInIsland", "A fair bit"},
             {"visitsToIsland", "A lot"},
             {"placeOfLiving", "Town camp"},
             {"knowTotem", "Yes"},
             {"firstLanguage", "English"},
             {"speakAboriginal", "Yes, a little bit"},
             {"confidentSpeak", "A little bit"},
             {"healthRating", "Very good"},
             {"numHealthVisits", "1"},
             {"doneAboriginalHealthCheck", "Yes"},
             {"worriedStolenChildren", "A fair bit"},
             {"isStolen", "No"},
             {"surveyCompletion", "Online"}}};
}

// A table's rows, each its cells joined by "|".
inline QStringList rowsOf(const DataTable *table) {
    QStringList rows;
    for (int r = 0; r < table->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < table->columnCount(); ++c)
            cells.append(table->item(r, c) ? table->item(r, c)->text() : QString());
        rows.append(cells.join(QLatin1Char('|')));
    }
    return rows;
}

} // namespace plovar::test
