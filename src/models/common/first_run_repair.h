#pragma once

// How the first-run setup tells whether a file it made is whole, and how it
// repairs what an unfinished setup left behind.
//
// A write's status never decides: what the server holds afterwards does. A
// cut upload leaves the first part of the text on the server, an answer that
// was lost leaves all of it, a refused write nothing.

#include <solid_oidc/auth_data.h>

#include <QFuture>
#include <QString>
#include <QStringList>

namespace models {

// Whether the text read back from url holds what was sent: the same text, or
// Turtle with the same statements (a server may write a file it keeps in its
// own way; relative addresses are resolved against url).
bool holdsSentText(const QString &stored, const QString &sent, const QString &url);

// Whether a stored file of a setup is a broken copy of the text it sent: its
// first bytes only (a cut upload, however it reads). Any other text is not,
// readable or not: it was written by someone else since (a setup that ran
// elsewhere, a key change), and only its writer knows what it holds.
bool isBrokenCopy(const QByteArray &stored, const QString &sent);

// Where a broken file is moved: beside it, under its name followed by
// ".unreadable-" and the time stamp ("yyyyMMddTHHmmss").
QString asideUrl(const QString &url, const QString &timeStamp);

// Before a submission makes anything: each file that the unfinished setup of
// this pod on this device (its journal, first_run_journal.h) made, and that
// the pod now holds as a broken copy, is moved aside: its text is written
// under asideUrl and read back, and only then is the file itself deleted
// (read back as gone), so the next structure check finds it missing and the
// setup makes it again. No other file is touched. Answers the addresses the
// files were moved to. Fails with PodError when a file cannot be read or
// moved (nothing is then lost: a file is deleted only after its copy was read
// back whole).
QFuture<QStringList> moveAsideBrokenFiles(const solid_oidc::AuthData &authData,
                                          const QString &webId);

// The message when a key file that the setup must open does not read as
// Turtle (no parser text reaches the patient).
QString unreadableKeyFileMessage(const QString &fileName);

// Reads the key files the setup will open (each named by its path under the
// pod root) and fails with KeyError (unreadableKeyFileMessage) when one does
// not read as Turtle, or "Failed to fetch file content! ..." when one cannot
// be read at all.
QFuture<void> requireReadableKeyFiles(const solid_oidc::AuthData &authData, const QString &webId,
                                      const QStringList &paths);

} // namespace models
