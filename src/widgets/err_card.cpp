#include "widgets/err_card.h"

#include "constants/colours.h"
#include "utils/icons.h"
#include "utils/responsive.h"
#include "utils/window_size_watcher.h"
#include "widgets/plain_label.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace plovar {

ErrCard::ErrCard(const QString &iconName, const QColor &iconColour, const QString &title,
                 const QString &message, QWidget *parent)
    : QWidget(parent)
    , m_row(new QHBoxLayout(this)) {
    setObjectName(QStringLiteral("errCard"));
    m_row->setContentsMargins(60, 50, 60, 0);

    auto *card = new QWidget(this);
    card->setObjectName(QStringLiteral("errCardPanel"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#errCardPanel { background: %1; border-radius: 4px; }")
                            .arg(panelBgColor().name()));
    card->setFixedHeight(160);
    auto *shadow = new QGraphicsDropShadowEffect(card);
    shadow->setColor(QColor(0, 0, 0, 110));
    shadow->setBlurRadius(20);
    shadow->setOffset(0, 5);
    card->setGraphicsEffect(shadow);

    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(0);
    auto *circle = new QLabel(card);
    circle->setObjectName(QStringLiteral("errCardIcon"));
    circle->setFixedSize(60, 60);
    circle->setAlignment(Qt::AlignCenter);
    circle->setStyleSheet(QStringLiteral("background: white; border-radius: 30px;"));
    circle->setPixmap(
        tintedPixmap(iconPath(iconName), iconColour, QSize(55, 55), card->devicePixelRatioF()));
    column->addWidget(circle, 0, Qt::AlignHCenter);
    column->addSpacing(10);
    column->addWidget(
        plainLabel(title, 20, QFont::Medium, Qt::black, card, QStringLiteral("errCardTitle")));
    column->addSpacing(10);
    column->addWidget(
        plainLabel(message, 15, QFont::Normal, Qt::black, card, QStringLiteral("errCardMessage")));
    m_row->addWidget(card, 8);

    new WindowSizeWatcher(this, [this](const QSize &window) {
        m_row->setStretch(0, Responsive::isDesktop(double(window.width())) ? 10 : 8);
    });
}

int ErrCard::flex() const {
    return m_row->stretch(0);
}

ErrCard *buildErrCard(QWidget *, const QString &iconName, const QColor &iconColour,
                      const QString &title, const QString &message) {
    return new ErrCard(iconName, iconColour, title, message);
}

} // namespace plovar
