/*
 * Sets a lock icon beside a bold title and redraws both at one size whenever the watcher reports
 * the window's size. The row owns the labels and the watcher.
 */
#include "screens/lifestyle/page_title.h"

#include "utils/icons.h"
#include "utils/responsive.h"
#include "utils/window_size_watcher.h"
#include "widgets/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>

namespace plovar {

QWidget *lockedTitleRow(const QString &title, const QString &objectName, QWidget *parent) {
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto *lock = new QLabel(row);
    lock->setObjectName(QStringLiteral("lockIcon"));
    QLabel *label = plainLabel(title, 30, QFont::Bold, Qt::black, row, objectName,
                               Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(lock);
    layout->addWidget(label);
    layout->addStretch(1);
    // The icon gets its pixmap nowhere else, so it stays blank until the first call.
    new WindowSizeWatcher(row, [lock, label](const QSize &window) {
        const int size = Responsive::isSmallMobile(double(window.width())) ? 25 : 30;
        QFont font = label->font();
        font.setPixelSize(size);
        label->setFont(font);
        // Drawn anew at each size, not scaled, with the screen's pixel ratio, so that it stays
        // sharp beside the text.
        lock->setPixmap(tintedPixmap(iconPath(QStringLiteral("lock")), Qt::black, QSize(size, size),
                                     lock->devicePixelRatioF()));
    });
    return row;
}

} // namespace plovar
