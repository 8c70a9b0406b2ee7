#include "widgets/data_unavailable_icon.h"

#include "utils/icons.h"
#include "widgets/plain_label.h"

#include <QLabel>
#include <QVBoxLayout>

namespace plovar {

namespace {
constexpr QRgb noDataRed = 0xFFF44336;
} // namespace

QWidget *dataUnavailableIcon(const QString &kind, QWidget *parent) {
    auto *notice = new QWidget(parent);
    notice->setObjectName(QStringLiteral("dataUnavailableIcon"));
    auto *column = new QVBoxLayout(notice);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *icon = new QLabel(notice);
    icon->setObjectName(QStringLiteral("dataUnavailableWarning"));
    icon->setFixedSize(48, 48);
    icon->setPixmap(tintedPixmap(iconPath(QStringLiteral("warning")), QColor::fromRgba(noDataRed),
                                 QSize(48, 48), notice->devicePixelRatioF()));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addSpacing(20);
    QLabel *text = plainLabel(QStringLiteral("No ") + kind + QStringLiteral(" data available"), 20,
                              QFont::Bold, QColor::fromRgba(noDataRed), notice,
                              QStringLiteral("dataUnavailableText"));
    // One line: the kinds are single words, and a wrapped line would be cut
    // where the notice is given only its preferred width.
    text->setWordWrap(false);
    column->addWidget(text);
    return notice;
}

} // namespace plovar
