#pragma once

#include "shell/signed_in.h"

#include <QString>

#include <exception>

class QWidget;

namespace plovar {

// What a failed pod call means to the patient, in words: the pod could not
// be reached, it refused or failed the read (with its status), or a file was
// damaged. It never quotes a file's text.
QString failureReason(const std::exception_ptr &failure);

// Whether the failure is the pod refusing the login (401).
bool isLoginRefused(const std::exception_ptr &failure);

// Whether the failure is the pod answering that the file is not there (404).
bool isNotFound(const std::exception_ptr &failure);

// When the failure is a refused login and the access token has expired,
// replaces the page by the login-again screen and answers true; the caller
// then shows nothing of its own.
bool leadToLoginAgain(QWidget *context, const std::exception_ptr &failure,
                      const AuthDataPtr &authData, const QString &webId);

} // namespace plovar
