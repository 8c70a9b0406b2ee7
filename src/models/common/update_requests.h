#pragma once

// The clinic's update files in solid-health/updates/: the listing for the
// data-update tab, the opening of one file, and the newest file's
// appointments and medications for the home page.

#include "models/common/container_list.h"
#include "models/common/http_client.h"
#include "models/common/key_store.h"
#include "models/common/pod_error.h"
#include "models/common/update_files.h"
#include "models/rdf/medical_data.h"

#include <solid_oidc/auth_data.h>

#include <QFuture>
#include <QList>
#include <QString>

#include <optional>

namespace models {

namespace message {
inline constexpr const char *updateFileGone = "The update file is no longer in your pod.";
} // namespace message

// The read of an update file that is not in the pod (404): it was removed
// since the folder was listed.
class UpdateFileGone : public ReadError {
public:
    UpdateFileGone();
    void raise() const override { throw *this; }
    UpdateFileGone *clone() const override { return new UpdateFileGone(*this); }
};

// The appointments and medications of the update file at fileUrl, opened
// with the file-transfer key of enc-keys.ttl under the security key in
// force. Fails on any failure: PodError when a file cannot be read,
// ReaderError when a text or the content is not Turtle, KeyError for a wrong
// security key, a damaged key, a session key that does not open or bad
// Base64, UpdateFileGone when the update file is not there. Never answers
// part of the content.
QFuture<ApptMedData> fetchUpdateFileData(KeyStore &store, const solid_oidc::AuthData &authData,
                                         const QString &fileUrl, const QString &webId,
                                         const SecureKey &holder,
                                         const HttpTransport &transport = sendRequest);

// The plain content of the update file at fileUrl (the clinic's Turtle text),
// opened with the file-transfer key of enc-keys.ttl under the security key.
// Both files are read afresh. Fails as fetchUpdateFileData, except that the
// content is not read as Turtle here.
QFuture<QString> fetchUpdateFileContent(const solid_oidc::AuthData &authData, const QString &webId,
                                        const QString &fileUrl, const QString &securityKey,
                                        const HttpTransport &transport = sendRequest);

// The update files of the folder, newest first; "updateTime.ttl" and names
// that are no update file (logged) are left out. Fails as getContainerList.
QFuture<QList<UpdateFileEntry>> fetchDataUpdateFiles(const solid_oidc::AuthData &authData,
                                                     const QString &webId);

// The updates folder as the home page reads it: its listing and its newest
// update file with that file's appointments and medications.
struct LatestUpdate {
    ContainerList listing;           // empty when there is no updates folder
    QString fileName;                // the newest update file; "" when the folder holds none
    std::optional<ApptMedData> data; // nothing when it does not open or is not Turtle
};

// Lists the updates folder and opens its newest update file (the first
// listed of equal ones). Fails when a read fails (ReadError, TransportError);
// a folder that is not there answers an empty listing. listing, when given,
// is the folder's listing read just now, which is not read again.
QFuture<LatestUpdate> fetchLatestUpdate(KeyStore &store, const QString &webId,
                                        const solid_oidc::AuthData &authData,
                                        const SecureKey &holder,
                                        const std::optional<ContainerList> &listing = std::nullopt);

// The appointments and medications of the newest update file; nothing when
// there is no updates folder, the folder holds none, or the newest does not
// open or is not Turtle. Fails as fetchLatestUpdate.
QFuture<std::optional<ApptMedData>>
fetchLatestApptMedicalData(KeyStore &store, const QString &webId,
                           const solid_oidc::AuthData &authData, const SecureKey &holder,
                           const std::optional<ContainerList> &listing = std::nullopt);

} // namespace models
