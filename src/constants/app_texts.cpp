/*
 * Keeps the app's version text in one process-wide string and supplies the fixed activity words.
 */
#include "constants/app_texts.h"

namespace plovar {

namespace {
// A function-local static is built at first use, so it is ready whatever the order of start-up.
QString &versionStore() {
    static QString text;
    return text;
}
} // namespace

const QStringList &userActivityList() {
    // The positions must stay as they are (login is at 9), so a new word belongs at the end.
    static const QStringList words = {
        QStringLiteral("goto-new-page"),   QStringLiteral("edit-data"),
        QStringLiteral("add-data"),        QStringLiteral("cancel-action"),
        QStringLiteral("call-action"),     QStringLiteral("audio-listen"),
        QStringLiteral("view-data"),       QStringLiteral("delete-data"),
        QStringLiteral("click-hyperlink"), QStringLiteral("login")};
    return words;
}

QString applicationVersion() {
    return versionStore();
}

void setApplicationVersion(const QString &text) {
    versionStore() = text;
}

QString versionText(const QString &packageVersion) {
    return QStringLiteral("Version ") + packageVersion + QStringLiteral("\nPRE-RELEASE PILOT");
}

} // namespace plovar
