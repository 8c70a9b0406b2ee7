#pragma once

#include <QUrl>

namespace solid_oidc {

// Opens an address in the patient's browser. The app uses the desktop's
// launcher; tests put in one that plays the browser against a test server.
class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;
    // Answers false when no browser could be asked to open the address.
    virtual bool openUrl(const QUrl &url) = 0;
};

// The launcher of the desktop (QDesktopServices).
class DesktopUrlLauncher final : public UrlLauncher {
public:
    bool openUrl(const QUrl &url) override;
};

} // namespace solid_oidc
