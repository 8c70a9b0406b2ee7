#pragma once

#include "shell/signed_in.h"

#include <models/common/rest_api.h>

#include <QPointer>
#include <QWidget>

#include <exception>
#include <optional>

class QVBoxLayout;

namespace plovar {

// The page of the patient's survey answers ("survey" in the mode "view",
// "editSurvey" in the mode "edit"). It reads the private survey file with the
// login's credentials and then the public one without, once, showing the
// loading view meanwhile; then the answer tables (view) or the editor (edit),
// the desktop variant from 1030 logical pixels of window width and the mobile
// one below. Crossing that width switches the variant without reading again;
// in the mode "edit" the new editor starts again from the stored answers.
// When neither file is stored yet (404) the page says that no survey answers
// are on record; when a read fails it shows the read error card ("Failed to
// load data! Try again in a while.", the reason and "Try again").
class SurveyDataScreen : public QWidget {
    Q_OBJECT
public:
    SurveyDataScreen(AuthDataPtr authData, QString webId, QString mode,
                     SecureKeyHolder secureKeyObject, QWidget *parent = nullptr);

    QString mode() const { return m_mode; }
    bool isLoaded() const { return m_texts.has_value(); }
    // The variant shown now (null while loading or after a failed load).
    QWidget *shownVariant() const { return m_variant; }
    // The notice or card shown in place of the answers (null otherwise).
    QWidget *notice() const { return m_notice; }

    static constexpr const char *loadFailedText = "Failed to load data! Try again in a while.";
    static constexpr const char *noAnswersText = "No survey answers are on record.";

private:
    void load();
    void showFailure(const std::exception_ptr &failure);
    void showNoAnswers();
    void showNotice(QWidget *notice);
    void relayout(const QSize &window);
    void showVariant(bool desktop);

    AuthDataPtr m_authData;
    QString m_webId;
    QString m_mode;
    SecureKeyHolder m_secureKeyObject;
    QVBoxLayout *m_column;
    QPointer<QWidget> m_loading;
    QPointer<QWidget> m_shown; // the variant, or the scroll view around it
    QPointer<QWidget> m_variant;
    QPointer<QWidget> m_notice;
    std::optional<models::SurveyTexts> m_texts;
    std::optional<bool> m_desktop;
};

} // namespace plovar
