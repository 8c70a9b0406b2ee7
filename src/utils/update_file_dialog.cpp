/*
 * Builds the new-updates notice and, when its first button is pressed, sends the page that opened
 * it to the settings screen. The move is prepared before the notice opens and copied into the
 * button handler, which so holds its own sign-in data and key. The handler runs while the notice
 * is still open, stores the settings tab and leaves the move itself to the event loop.
 */
#include "utils/update_file_dialog.h"

#include "constants/colours.h"
#include "shell/moves.h"
#include "widgets/action_dialog.h"
#include "widgets/plain_label.h"

#include "models/providers/app_state.h"

#include <QPointer>

namespace plovar {

QFuture<void> updateFileDialog(QWidget *context, const AuthDataPtr &authData, const QString &webId,
                               const SecureKeyHolder &secureKeyObject) {
    QLabel *title =
        plainLabel(QStringLiteral("New Updates"), 20, QFont::Medium, colour(argb::black87), nullptr,
                   QStringLiteral("updateNoticeTitle"), Qt::AlignLeft | Qt::AlignVCenter);
    QLabel *text = plainLabel(QStringLiteral("You have new updates from Communicare."), 15,
                              QFont::Normal, QColor(0x42, 0x42, 0x42), nullptr,
                              QStringLiteral("updateNoticeText"), Qt::AlignLeft | Qt::AlignTop);
    // Neither label has a parent yet; the dialog takes both over and deletes them with itself.
    auto *dialog =
        new ActionDialog(title, text, {QStringLiteral("Go to updates"), QStringLiteral("Cancel")},
                         true, dialogHost(context));
    dialog->setObjectName(QStringLiteral("updateFileDialog"));

    Move move;
    move.kind = Move::Kind::ReplaceTop;
    move.args =
        MainScreenArgs{authData, webId, QStringLiteral("setting"), {}, true, secureKeyObject, {}};
    QObject::connect(dialog, &ActionDialog::actionChosen, dialog,
                     [page = QPointer<QWidget>(context), move](int index) {
                         // Index 1 is "Cancel", and a tap outside emits no signal at all. The page
                         // may have been destroyed while the notice was open, which leaves the
                         // pointer null.
                         if (index != 0 || !page)
                             return;
                         models::AppState::instance().setSettingTabIndex(1);
                         // The notice closes first, so the move replaces the page beneath it.
                         QMetaObject::invokeMethod(
                             page,
                             [page, move] {
                                 if (page)
                                     performMove(page, move);
                             },
                             Qt::QueuedConnection);
                     });
    return showActionDialog(context, dialog);
}

} // namespace plovar
