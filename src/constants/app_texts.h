#pragma once

#include <QString>
#include <QStringList>

namespace plovar {

// The activity words of the activity log; callers pick them by position.
const QStringList &userActivityList();

// The version text shown by the side menu footer and the About dialog:
// "Version <version>\nPRE-RELEASE PILOT". Empty until the login screen sets it.
QString applicationVersion();
void setApplicationVersion(const QString &text);
// The version text for a package version.
QString versionText(const QString &packageVersion);

} // namespace plovar
