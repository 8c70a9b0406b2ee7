#pragma once

#include "shell/shell_services.h"
#include "shell/signed_in.h"

#include <QFuture>
#include <QMetaType>

class QObject;
class QWidget;

namespace plovar {

// A navigation that a menu or the bottom bar decided on.
struct Move {
    enum class Kind {
        ReplaceTop, // replace the current route
        ResetAll,   // replace the whole route stack
        ShowAbout,  // show the About dialog over the current page
    };
    enum class Screen { Main, LoginAgain };

    Kind kind = Kind::ReplaceTop;
    Screen screen = Screen::Main;
    MainScreenArgs args; // the new main screen's values (or the login-again screen's)
};

// Carries the move out on the navigator of the context widget. It is defined
// with the screens it makes (screens/main/perform_move.cpp).
void performMove(QWidget *context, const Move &move);

// The security key in force and whether it matches the pod's key check value.
struct KeyCheckResult {
    QString plainKey;
    bool valid = false;
};

// Reads the key (getSecureKeyPlain) and verifies it (verifyEncKey), in that
// order; fails when either fails. Continuations run on the context's thread
// and are dropped when the context goes.
QFuture<KeyCheckResult> checkSecurityKey(const ShellServices &services, const MainScreenArgs &args,
                                         QObject *context);

// Whether the access token of the signed-in state has expired now.
bool accessTokenExpired(const ShellServices &services, const AuthDataPtr &authData);

} // namespace plovar

Q_DECLARE_METATYPE(plovar::Move)
