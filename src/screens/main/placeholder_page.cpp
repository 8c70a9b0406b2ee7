/*
 * Lays out a fixed panel with a heading and a detail text, all in the constructor; nothing on the
 * page changes afterwards.
 */
#include "screens/main/placeholder_page.h"

#include "constants/colours.h"
#include "widgets/plain_label.h"

#include <QLabel>
#include <QVBoxLayout>

namespace plovar {

PlaceholderPage::PlaceholderPage(const QString &screen, const QString &title, const QString &detail,
                                 QWidget *parent)
    : QWidget(parent)
    , m_screen(screen) {
    // Only the first letter is lowered: "HomePage" gives the object name "homePage", while
    // m_screen keeps the spelling passed in. An empty string has no first character to index,
    // hence the check.
    QString name = screen;
    if (!name.isEmpty())
        name[0] = name[0].toLower();
    setObjectName(name);
    setProperty("placeholder", true);
    setAutoFillBackground(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addStretch(1);

    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("placeholderPanel"));
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(
        QStringLiteral("#placeholderPanel { background: %1; border-radius: 16px; }")
            .arg(panelBgColor().name()));
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(24, 24, 24, 24);
    panelLayout->setSpacing(12);

    auto *heading = plainLabel(title, 22, QFont::Bold, colour(argb::black87), panel,
                               QStringLiteral("placeholderTitle"));
    auto *text = plainLabel(detail, 15, QFont::Normal, stripTextColor(), panel,
                            QStringLiteral("placeholderText"));

    panelLayout->addWidget(heading);
    panelLayout->addWidget(text);
    layout->addWidget(panel);
    // The spare height is split one to two with the stretch above the panel: 300 px spare puts 100
    // above it and 200 below.
    layout->addStretch(2);
}

} // namespace plovar
