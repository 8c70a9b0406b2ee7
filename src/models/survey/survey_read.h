#pragma once

// The read of the two survey files for the survey page.

#include <solid_oidc/auth_data.h>

#include <QFuture>
#include <QString>

#include <optional>

namespace models {

// The texts of the two survey files; nothing for a file that is not there.
struct SurveyFiles {
    std::optional<QString> privateText;
    std::optional<QString> publicText;

    bool noneStored() const { return !privateText && !publicText; }
};

// Reads the private file with the login's credentials, then the public one
// without credentials. A file that is not there (404) is nothing; since the
// server answers that only to its owner, an anonymous read that is refused
// asks the owner's read whether the file is there, and fails (PodError) when
// it is. Fails with ReadError (the status) or TransportError when a read
// fails otherwise.
QFuture<SurveyFiles> readSurveyFiles(const solid_oidc::AuthData &authData,
                                     const QString &privateUrl, const QString &publicUrl);

} // namespace models
