/*
 * Decides whether the user has to hear that writes to a server go out without a version.
 * noteRead() collects the origins that have sent an ETag; the other note methods log their event
 * and hand the address to tell(), which emits unversionedServer() unless its sets rule the origin
 * out. Once markTold() has been called, that origin stays silent until reset().
 */
#include "models/common/version_notice.h"

#include "common/models_logging.h"

#include <QUrl>

namespace models {

namespace {

QString originOf(const QString &url) {
    // Scheme, host and a written port remain, so all files of one server share one entry in the
    // sets.
    return QUrl(url).adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment |
                              QUrl::RemoveUserInfo)
        .toString();
}

} // namespace

VersionNotice &VersionNotice::instance() {
    // Lives as long as the process: screens connect to it at any time.
    static VersionNotice *notice = new VersionNotice;
    return *notice;
}

void VersionNotice::noteRead(const QString &url, const QByteArray &etag) {
    if (!etag.isEmpty())
        m_versioned.insert(originOf(url));
}

void VersionNotice::noteUnconditionalWrite(const QString &url) {
    qCWarning(lcModels).noquote() << "the write of" << solid_oidc::logUrl(QUrl(url))
                                  << "goes without a version: its read brought none to send";
    tell(url);
}

void VersionNotice::noteRefusedVersion(const QString &url) {
    qCWarning(lcModels).noquote() << "the server of" << solid_oidc::logUrl(QUrl(url))
                                  << "refused the version it names for it";
    tell(url, true);
}

void VersionNotice::noteUnversionedFile(const QString &url) {
    qCWarning(lcModels).noquote() << "the new file" << solid_oidc::logUrl(QUrl(url))
                                  << "was read back without an ETag";
    tell(url);
}

void VersionNotice::tell(const QString &url, bool versionsRefused) {
    const QString origin = originOf(url);
    if ((m_versioned.contains(origin) && !versionsRefused) || m_shown.contains(origin) ||
        m_told.contains(origin))
        return;
    // Recorded before the emit, so that a slot leading back here for the same origin finds it and
    // returns.
    m_shown.insert(origin);
    emit unversionedServer(QUrl(url).host(), origin);
}

void VersionNotice::markTold(const QString &origin) {
    m_shown.remove(origin);
    m_told.insert(origin);
}

void VersionNotice::reset() {
    m_versioned.clear();
    m_shown.clear();
    m_told.clear();
}

} // namespace models
