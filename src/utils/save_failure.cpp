/*
 * Words a failed save for the patient by testing the exception's class, and shows a message after
 * a page move. The tests run from specific classes to general ones, and the first match decides,
 * so their order matters. saveOutcomeUnknown() singles out the one class after which the record
 * has to be read again.
 */
#include "utils/save_failure.h"

#include "shell/moves.h"
#include "utils/navigator.h"
#include "widgets/show_popup.h"

#include <models/common/key_store.h>
#include <models/common/pod_error.h>
#include <models/common/rest_api.h>
#include <models/main/secure_key.h>

namespace plovar {

QString saveFailureReason(const std::exception &error) {
    if (dynamic_cast<const models::WriteConflict *>(&error))
        return QLatin1String(models::message::writeConflict);
    if (dynamic_cast<const models::KeyError *>(&error) ||
        dynamic_cast<const models::KeyStoreError *>(&error))
        return QStringLiteral("Your stored record could not be opened with your security key, "
                              "so nothing was saved.");
    if (dynamic_cast<const models::ReaderError *>(&error))
        return QStringLiteral("Your stored record could not be read, so nothing was saved.");
    // Each says what the pod holds now: not known yet, or not stored.
    if (const auto *unsettled = dynamic_cast<const models::UnsettledWrite *>(&error))
        return unsettled->message();
    if (const auto *notStored = dynamic_cast<const models::WriteNotStored *>(&error))
        return notStored->message();
    if (const auto *cut = dynamic_cast<const models::WriteCutShort *>(&error))
        return cut->message();
    if (dynamic_cast<const models::TransportError *>(&error))
        return QStringLiteral("Your pod could not be reached, so nothing was saved. Try again "
                              "in a while.");
    // The general case for pod errors; it has to stay below the specific tests, or it would answer
    // for those classes that derive from PodError.
    if (const auto *pod = dynamic_cast<const models::PodError *>(&error)) {
        // Names the server and where it pointed, as the log does.
        if (dynamic_cast<const models::RedirectRefused *>(&error))
            return pod->message();
        // The message text itself marks a failed read here; other pod errors are worded as a
        // change the pod did not take.
        if (pod->message() == QLatin1String(models::message::loadFailed))
            return QStringLiteral("Your stored record could not be read from your pod, so "
                                  "nothing was saved. Try again in a while.");
        return QStringLiteral("Your pod did not take the change. Try again in a while.");
    }
    return QStringLiteral("Something went wrong, so nothing was saved.");
}

bool saveOutcomeUnknown(const std::exception &error) {
    return dynamic_cast<const models::UnsettledWrite *>(&error) != nullptr;
}

void moveThenTell(QWidget *context, const Move &move, const QString &title,
                  const QString &message) {
    // Looked up before the move, while the context still stands under its host. topPage() is asked
    // only afterwards, so it gives the page the move brought. Without a navigator the popup falls
    // back to the context.
    Navigator *navigator = Navigator::of(context);
    performMove(context, move);
    showPopup(navigator ? navigator->topPage() : context, title, message);
}

} // namespace plovar
