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

namespace plovar {

// The warning under "Remember security key on this device." wherever a key is typed.
inline constexpr const char *rememberKeyNotice =
    "By default we will securely save your security key to the local device memory, so you won't "
    "have to enter it everytime you access a protected file. However, it is not recommended to do "
    "so if this device is going to be shared with others. Otherwise, the people who you share the "
    "phone with, will be able to access your personal health data including your data from "
    "PLOVAR.";

// What the screens that keep a remembered key say when the desktop has no
// secure key store, so that the key could be kept in memory only.
inline constexpr const char *inMemoryKeyNotice =
    "This device has no secure key store, so your security key could not be saved on it. The app "
    "keeps it in memory until you log out or close the app; you will be asked for it again after "
    "your next login.";

} // namespace plovar
