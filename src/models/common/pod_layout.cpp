/*
 * Turns the fixed folder and file names into pod paths and URLs. The lists are built on first use
 * and then shared as constant references for the life of the program. Callers join a path from
 * path() or one of its named forms to a WebID through podUrl(), while dataFilePath() draws on both
 * file lists to give the shorter form that leaves out the root folder.
 */
#include "models/common/pod_layout.h"

namespace models::layout {

// Works on a copy, since replace() changes the string in place. The "/" before the ending stays,
// so path must not start with one. A WebID without the ending comes back unchanged, with no path
// added.
QString podUrl(const QString &webId, const QString &path) {
    QString url = webId;
    return url.replace(QLatin1String(webIdEnding), path);
}

QString podRoot(const QString &webId) {
    return podUrl(webId, QString());
}

// Cuts the four characters of the suffix: "diary.ttl.acl" gives "diary.ttl", and ".acl" gives "".
QString LayoutFile::guardedName() const {
    return isAcl() ? name.chopped(int(qstrlen(file::aclSuffix))) : QString();
}

// The root comes first, so a parent is listed before the folders in it.
const QStringList &folders() {
    static const QStringList list{QLatin1String(folder::root),       QLatin1String(folder::updates),
                                  QLatin1String(folder::sharing),    QLatin1String(folder::shared),
                                  QLatin1String(folder::personal),   QLatin1String(folder::medical),
                                  QLatin1String(folder::encryption), QLatin1String(folder::logs),
                                  QLatin1String(folder::diary)};
    return list;
}

const QList<LayoutFile> &files() {
    static const QList<LayoutFile> list = [] {
        // Gives the name and then the name with the suffix, which keeps a file ahead of its
        // access-control document.
        auto withAcl = [](const char *name) {
            return QStringList{QLatin1String(name),
                               QLatin1String(name) + QLatin1String(file::aclSuffix)};
        };
        // The order of the rows is the probe order and differs from that of folders(). The rows
        // add up to 4 + 4 + 1 + 6 + 2 + 2 + 2 = 21 files.
        const QList<std::pair<const char *, QStringList>> table{
            {folder::sharing, withAcl(file::publicKey) + withAcl(file::fileTransferPublicKey)},
            {folder::logs, withAcl(file::permissionsLog) + withAcl(file::activityLog)},
            {folder::shared, {QLatin1String(file::folderAcl)}},
            {folder::medical, withAcl(file::communicare) + withAcl(file::observations) +
                                  withAcl(file::bloodGlucose)},
            {folder::encryption, {QLatin1String(file::encKeys), QLatin1String(file::indKeys)}},
            {folder::personal, withAcl(file::profile)},
            {folder::diary, withAcl(file::diary)},
        };
        QList<LayoutFile> result;
        for (const auto &[folderPath, names] : table) {
            for (const QString &name : names)
                result.append({QLatin1String(folderPath), name});
        }
        return result;
    }();
    return list;
}

const QStringList &encryptedDataFiles() {
    static const QStringList list{QLatin1String(file::communicare),
                                  QLatin1String(file::observations),
                                  QLatin1String(file::bloodGlucose), QLatin1String(file::profile),
                                  QLatin1String(file::diary)};
    return list;
}

QString dataFilePath(const QString &fileName) {
    if (!encryptedDataFiles().contains(fileName))
        return {};
    // The root's 12 characters and the "/" are cut, so "solid-health/medical/communicare.ttl"
    // becomes "medical/communicare.ttl". A name added to encryptedDataFiles() needs a row in
    // files() too, or it ends at the empty answer below.
    for (const LayoutFile &file : files()) {
        if (file.name == fileName)
            return file.path().mid(qstrlen(folder::root) + 1);
    }
    return {};
}

QString path(const char *folderPath, const char *fileName) {
    return QLatin1String(folderPath) + QLatin1Char('/') + QLatin1String(fileName);
}

QString activityLogPath() {
    return path(folder::logs, file::activityLog);
}

QString permissionsLogPath() {
    return path(folder::logs, file::permissionsLog);
}

QString encKeysPath() {
    return path(folder::encryption, file::encKeys);
}

QString indKeysPath() {
    return path(folder::encryption, file::indKeys);
}

// This file lies directly in the root folder and is not in files(), and neither are the two
// sharing logs below.
QString consentPath() {
    return path(folder::root, file::consent);
}

QString sharedByMePath() {
    return path(folder::sharing, file::sharedByMe);
}

QString sharedWithMePath() {
    return path(folder::sharing, file::sharedWithMe);
}

QString updatesFolderPath() {
    return QLatin1String(folder::updates) + QLatin1Char('/');
}

QString sharedFolderPath() {
    return QLatin1String(folder::shared) + QLatin1Char('/');
}

} // namespace models::layout
