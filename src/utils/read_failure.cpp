/*
 * Sorts a failure held as an exception pointer by rethrowing it and catching it by type, and gives
 * a sentence for the screen or a yes-or-no answer. Failed reads are told apart by their status,
 * the other failures by their class. leadToLoginAgain() builds on isLoginRefused() and changes the
 * screen only if the token has expired too. The pointer must hold an exception, as
 * std::rethrow_exception requires one.
 */
#include "utils/read_failure.h"

#include "shell/moves.h"
#include "shell/shell_services.h"
#include "utils/shell_log.h"

#include <models/common/pod_error.h>
#include <models/main/secure_key.h>

namespace plovar {

namespace {

QString statusReason(int status) {
    switch (status) {
    case 401:
        return QStringLiteral("The pod did not accept your login (status 401).");
    case 403:
        return QStringLiteral("The pod refused access to this record (status 403).");
    case 404:
        return QStringLiteral("The pod holds no such record (status 404).");
    default:
        break;
    }
    // A 503 ends here, while a status such as 409 gets the neutral sentence below.
    if (status >= 500)
        return QStringLiteral("The pod had a problem and could not answer (status %1).")
            .arg(status);
    return QStringLiteral("The pod answered with status %1.").arg(status);
}

} // namespace

QString failureReason(const std::exception_ptr &failure) {
    try {
        // Handlers are tried from the top, so the specific types must stay before PodError and
        // std::exception after them all.
        std::rethrow_exception(failure);
    } catch (const models::TransportError &error) {
        QString text = error.message();
        // An answer over the size cap did come: its message says what happened.
        if (text.contains(QLatin1String(" is larger than ")))
            return text;
        // Ends the sentence with one full stop: "timed out" gets one, a text that already has it
        // is left alone.
        if (!text.endsWith(QLatin1Char('.')))
            text += QLatin1Char('.');
        return QStringLiteral("The pod could not be reached: %1").arg(text);
    } catch (const models::ReadError &error) {
        return statusReason(error.status());
    } catch (const models::ReaderError &error) {
        return QStringLiteral("A file in your pod is damaged and cannot be read (%1).")
            .arg(error.message());
    } catch (const models::KeyError &) {
        return QStringLiteral("A record could not be opened with your security key.");
    } catch (const models::PodError &error) {
        return error.message();
    } catch (const std::exception &) {
        return QStringLiteral("Something went wrong while reading your pod.");
    } catch (...) {
        return QStringLiteral("Something went wrong while reading your pod.");
    }
}

bool isLoginRefused(const std::exception_ptr &failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const models::ReadError &error) {
        // A 403 does not count: it refuses the record, not the login.
        return error.status() == 401;
    } catch (...) {
        return false;
    }
}

bool isNotFound(const std::exception_ptr &failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const models::ReadError &error) {
        return error.status() == 404;
    } catch (...) {
        return false;
    }
}

bool leadToLoginAgain(QWidget *context, const std::exception_ptr &failure,
                      const AuthDataPtr &authData, const QString &webId) {
    // A 401 with a token that has not expired gives false, so the caller reports it itself. The
    // expiry is looked up only after the first two checks pass.
    if (!context || !isLoginRefused(failure) || !accessTokenExpired(shellServices(), authData))
        return false;
    qCInfo(lcShell) << "the login has expired: the login-again screen opens";
    Move move;
    move.kind = Move::Kind::ReplaceTop;
    move.screen = Move::Screen::LoginAgain;
    move.args.authData = authData;
    move.args.webId = webId;
    performMove(context, move);
    return true;
}

} // namespace plovar
