#pragma once

#include "solid_server.h"
#include "test_browser.h"

#include <solid_oidc/auth_data.h>
#include <solid_oidc/solid_oidc.h>

#include <QString>

namespace plovar::test {

// Logs the account in on the server through the real authenticate(), with a
// TestBrowser as the browser, and waits for it (tests only). On failure the
// answer has an empty access token and the reason is in *error (and logged).
solid_oidc::AuthData login(SolidServer &server, const Account &account, QString *error = nullptr,
                           const solid_oidc::LoginOptions &options = {});

} // namespace plovar::test
