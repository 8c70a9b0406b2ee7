// What the home page tests share: a signed-in state that reaches no pod, a
// window with a route stack, and a profile map to show.
#pragma once

#include "shell/shell_services.h"
#include "shell/signed_in.h"
#include "utils/navigator.h"

#include <models/providers/app_state.h>
#include <models/rdf/medical_data.h>

#include <QDateTime>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWidget>

namespace plovar::test {

inline const QString homeWebId = QStringLiteral("http://localhost:3000/ava-nguyen/profile/card#me");

// A login record without keys: the cards send no request with it.
inline MainScreenArgs offlineArgs(const QString &logoutUrl = QStringLiteral("null")) {
    auto auth = std::make_shared<solid_oidc::AuthData>();
    auth->accessToken = QStringLiteral("token");
    auth->logoutUrl = logoutUrl;
    return {auth, homeWebId, QStringLiteral("home"), {}, {}, std::make_shared<SecureKey>(), {}};
}

inline models::OrderedMap<QString> sampleProfile() {
    return {{"name", "ava-nguyen"},
            {"dob", "1990-04-12"},
            {"gender", "Female"},
            {"bestContactPhone", "0412345678"},
            {"alternativeContactPhone", "0712345678"},
            {"aboriginalIdentify", "N/A"},
            {"email", "ava@example.org"},
            {"address", "12 Main Street, Springfield"},
            {"medicare", "12345678901"},
            {"healthcare", "1234567890123456"},
            {"pension", "123456789"},
            {"medicareExpire", "2027-01-31"},
            {"healthcareExpire", ""},
            {"registeredCTG", "Yes"},
            {"patientID", "p10001"}};
}

// An appointment map with one entry at the local clock time from now.
inline models::ApptMedData appointmentIn(qint64 seconds, const QString &location = "Room 2") {
    const QString at = QDateTime::currentDateTime().addSecs(seconds).toString(
        QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    return {{{"AppointmentEntry-1", {{"dateTime", at}, {"location", location}}}}, {}};
}

// The app window's frame: a route host.
struct HomeWindow {
    explicit HomeWindow(int width = 414, int height = 873) {
        widget.resize(width, height);
        auto *layout = new QVBoxLayout(&widget);
        layout->setContentsMargins(0, 0, 0, 0);
        host = new QStackedWidget(&widget);
        layout->addWidget(host);
        navigator = new Navigator(host);
    }
    QWidget widget;
    QStackedWidget *host;
    Navigator *navigator;
};

} // namespace plovar::test
