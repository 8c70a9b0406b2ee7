#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Where the app keeps its data in the patient's pod: every folder and file
// under solid-health/, and the few resources it uses outside it. The
// structure check, the first-run setup and the readers all take their paths
// from here.
namespace models::layout {

// The ending of every WebID; pod URLs replace it by a path under the pod root.
inline constexpr const char *webIdEnding = "profile/card#me";

// The WebID with every "profile/card#me" replaced by the path.
QString podUrl(const QString &webId, const QString &path);
// The pod root: the WebID without "profile/card#me" (it ends in "/").
QString podRoot(const QString &webId);

namespace folder {
inline constexpr const char *root = "solid-health";
inline constexpr const char *updates = "solid-health/updates";
inline constexpr const char *sharing = "solid-health/sharing";
inline constexpr const char *shared = "solid-health/shared";
inline constexpr const char *personal = "solid-health/personal";
inline constexpr const char *medical = "solid-health/medical";
inline constexpr const char *encryption = "solid-health/encryption";
inline constexpr const char *logs = "solid-health/logs";
inline constexpr const char *diary = "solid-health/diary";
} // namespace folder

namespace file {
inline constexpr const char *publicKey = "public-key.ttl";
inline constexpr const char *fileTransferPublicKey = "file-transfer-public-key.ttl";
inline constexpr const char *permissionsLog = "permissions-log.ttl";
inline constexpr const char *activityLog = "activity-log.ttl";
inline constexpr const char *folderAcl = ".acl";
inline constexpr const char *communicare = "communicare.ttl";
inline constexpr const char *observations = "observations.ttl";
inline constexpr const char *bloodGlucose = "blood-glucose.ttl";
inline constexpr const char *encKeys = "enc-keys.ttl";
inline constexpr const char *indKeys = "ind-keys.ttl";
inline constexpr const char *profile = "profile.ttl";
inline constexpr const char *diary = "diary.ttl";
inline constexpr const char *updateTime = "updateTime.ttl";
inline constexpr const char *consent = "consent_pdf.ttl";
inline constexpr const char *sharedByMe = "sharedbyme.log";
inline constexpr const char *sharedWithMe = "sharedwithme.log";
// The suffix of an access-control document beside its resource.
inline constexpr const char *aclSuffix = ".acl";
} // namespace file

// A file of the layout: its folder path and its bare name.
struct LayoutFile {
    QString folder;
    QString name;

    QString path() const { return folder + QLatin1Char('/') + name; }
    // An access-control document: the folder's own (".acl") or a file's.
    bool isAcl() const { return name.endsWith(QLatin1String(file::aclSuffix)); }
    // The name of the resource an access-control document guards ("" for the folder's own).
    QString guardedName() const;
};

// The nine folders, in probe order.
const QStringList &folders();
// The 21 files the structure check probes, in probe order; each file comes
// before its access-control document.
const QList<LayoutFile> &files();
// The five encrypted data files, each with its own per-file key, in the order
// the key file lists them.
const QStringList &encryptedDataFiles();
// The path of an encrypted data file under solid-health/, as ind-keys.ttl
// names it ("medical/communicare.ttl"); "" for a name that is none.
QString dataFilePath(const QString &fileName);

// Paths under the pod root used by the pod calls.
QString path(const char *folderPath, const char *fileName);
QString activityLogPath();
QString permissionsLogPath();
QString encKeysPath();
QString indKeysPath();
QString consentPath();
QString sharedByMePath();
QString sharedWithMePath();
QString updatesFolderPath(); // with its trailing "/", as it is listed
QString sharedFolderPath();  // with its trailing "/"

// Resources outside solid-health/.
inline constexpr const char *profileCardPath = "profile/card";
inline constexpr const char *avatarPath = "profile/patient-avatar.png";
inline constexpr const char *surveyPrivatePath = "survey/survey-prv.ttl";
inline constexpr const char *surveyPublicPath = "survey/survey-pub.ttl";

} // namespace models::layout
