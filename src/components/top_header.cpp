/*
 * Builds the bar once in the constructor: a logo button, the bold name and a stretch that keeps
 * both at the left. paintEvent() lays the white ground under them.
 */
#include "components/top_header.h"

#include "shell/shell_services.h"
#include "widgets/image_button.h"

#include <plovar/settings.h>

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace plovar {

TopHeader::TopHeader(int preferredHeight, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("topHeader"));
    setFixedHeight(preferredHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(QColor(158, 158, 158, 204)); // grey at 80%
    // The effect has no spread setting, so the spread is added to the blur radius, which makes 7.
    shadow->setBlurRadius(4 + 3);                 // blur 4, spread 3
    shadow->setOffset(0, 1);
    setGraphicsEffect(shadow);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    const QString name = QStringLiteral("Haverly");
    // The logo box is at most 100 high and no higher than the bar: the default 90 gives 180 x 90,
    // a bar of 120 gives 180 x 100.
    auto *logo = new ImageButton(QStringLiteral(":/assets/images/plovar_logo.svg"),
                                 QSize(180, qMin(100, preferredHeight)),
                                 name + QStringLiteral(" Logo"), this);
    logo->setObjectName(QStringLiteral("headerLogo"));
    connect(logo, &QAbstractButton::clicked, this,
            [] { shellServices().openUrl(QUrl(QString::fromUtf8(settings::communitySite))); });
    layout->addWidget(logo);
    layout->addSpacing(20);

    auto *title = new QLabel(name, this);
    title->setObjectName(QStringLiteral("headerTitle"));
    QFont font = title->font();
    font.setPixelSize(30);
    font.setWeight(QFont::Bold);
    title->setFont(font);
    layout->addWidget(title);
    layout->addStretch(1);
}

// Without this opaque fill the shadow would follow the logo and the letters instead of the bar's
// rectangle.
void TopHeader::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
}

} // namespace plovar
