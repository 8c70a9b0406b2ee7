#include "screens/diary/picture_dialog.h"

#include "utils/icons.h"
#include "utils/navigator.h"
#include "widgets/action_dialog.h"

#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace plovar {

PictureDialog::PictureDialog(const QString &resource, QWidget *parent)
    : BarrierDialog(parent) {
    setObjectName(QStringLiteral("pictureDialog"));
    setBarrierDismissible(true);
    const int side = sideFor(parent ? parent->window()->width() : 414);
    auto *image = new QLabel(this);
    image->setObjectName(QStringLiteral("pictureDialogImage"));
    image->setFixedSize(side, side);
    // The pictures are square, so filling the square crops nothing of them.
    image->setPixmap(picture(resource, QSize(side, side), devicePixelRatioF()));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(image, 0, Qt::AlignCenter);
}

int PictureDialog::sideFor(int windowWidth) {
    return std::min(int(windowWidth * 0.8), 250);
}

QFuture<void> showPictureDialog(QWidget *context, const QString &resource) {
    auto *dialog = new PictureDialog(resource, dialogHost(context));
    if (Navigator *navigator = Navigator::of(context))
        return navigator->showDialog(dialog);
    // Outside the app's window (a form on its own) it is only opened.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return QtFuture::makeReadyFuture();
}

} // namespace plovar
