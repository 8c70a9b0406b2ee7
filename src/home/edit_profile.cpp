/*
 * Saves one profile value to the pod first and to the shared profile map second, and returns a
 * future that finishes after both or carries the error.
 */
#include "home/edit_profile.h"

#include "shell/secure_storage.h"

#include <models/common/pod_error.h>
#include <models/common/profile_requests.h>
#include <models/providers/app_state.h>

#include <QCoreApplication>

namespace plovar {

QFuture<void> editPrivateProfile(const QString &fieldKey, const QString &value,
                                 const AuthDataPtr &authData, const QString &webId,
                                 const SecureKeyHolder &secureKeyObject,
                                 const models::HttpTransport &transport) {
    if (!authData)
        return QtFuture::makeExceptionalFuture(
            std::make_exception_ptr(models::PodError(QStringLiteral("Not logged in."))));
    // The map changes only once the pod holds the value.
    models::OrderedMap<QString> edited = models::AppState::instance().profData();
    // A null key holder cannot be dereferenced, so an empty one stands in for it.
    const models::SecureKey holder = secureKeyObject ? *secureKeyObject : models::SecureKey{};
    return models::updatePrivateProfile(secureStorage(), edited, fieldKey, value, *authData, webId,
                                        holder, transport)
        .then(QCoreApplication::instance(), [fieldKey, value, authData](const QString &) {
            // Runs in the application object's thread and only after a successful write. A failure
            // skips this step and passes on through the returned future, so the map keeps its old
            // value.
            models::AppState::instance().profData().insert(fieldKey, value);
        });
}

} // namespace plovar
