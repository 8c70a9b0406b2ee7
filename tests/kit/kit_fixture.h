// Shared pieces of the kit tests: a window with a navigator, and log and
// browser services that record what they were asked.
#pragma once

#include "shell/shell_services.h"
#include "shell/signed_in.h"
#include "utils/navigator.h"

#include <QStackedWidget>
#include <QStringList>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

namespace plovar::test {

inline const QString kitWebId = QStringLiteral("http://localhost:3000/alice/profile/card#me");

inline AuthDataPtr kitAuth() {
    auto auth = std::make_shared<solid_oidc::AuthData>();
    auth->accessToken = QStringLiteral("token");
    auth->logoutUrl = QStringLiteral("null");
    return auth;
}

// The app window's frame: a route host with one page on it.
struct KitWindow {
    explicit KitWindow(int width = 414, int height = 873) {
        widget.resize(width, height);
        auto *layout = new QVBoxLayout(&widget);
        layout->setContentsMargins(0, 0, 0, 0);
        host = new QStackedWidget(&widget);
        layout->addWidget(host);
        navigator = new Navigator(host);
        page = new QWidget;
        page->setObjectName(QStringLiteral("page"));
        page->setStyleSheet(QStringLiteral("#page { background: white; }"));
        page->setAttribute(Qt::WA_StyledBackground);
        navigator->push(page);
    }
    QWidget widget;
    QStackedWidget *host;
    Navigator *navigator;
    QWidget *page;
};

// Log entries ("category|subject|activity") and opened addresses; the
// browser answers as openSucceeds says. Restores the app's services when it goes.
struct RecordingServices {
    RecordingServices() {
        saved = shellServices();
        shellServices().writeLogData = [this](const QString &webId, const solid_oidc::AuthData &,
                                              const QString &category, const QString &subject,
                                              const QString &activity) {
            logWebIds.append(webId);
            logEntries.append(category + QLatin1Char('|') + subject + QLatin1Char('|') + activity);
        };
        shellServices().openUrl = [this](const QUrl &url) {
            // The log entry is sent before the browser is asked.
            logCountAtOpen = int(logEntries.size());
            openedUrls.append(url);
            return openSucceeds;
        };
    }
    ~RecordingServices() { shellServices() = saved; }
    RecordingServices(const RecordingServices &) = delete;
    RecordingServices &operator=(const RecordingServices &) = delete;

    ShellServices saved;
    bool openSucceeds = true;
    QStringList logEntries;
    QStringList logWebIds;
    QList<QUrl> openedUrls;
    int logCountAtOpen = -1;
};

} // namespace plovar::test
