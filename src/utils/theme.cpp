/*
 * Sets the look of the whole application in three steps: style, palette and font. The palette
 * follows the style, so that the app's colours stand over those the style brings. Tooltips keep a
 * palette and font of their own and are set separately.
 */
#include "utils/theme.h"

#include "constants/colours.h"

#include <QApplication>
#include <QFont>
#include <QPalette>
#include <QStyleFactory>
#include <QToolTip>

namespace plovar {

void applyAppTheme(QApplication &app) {
    // The application takes ownership of the style object.
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    QPalette palette;
    const QColor text = colour(argb::black87);
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::AlternateBase, panelBgColor());
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, panelBgColor());
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, Qt::white);
    palette.setColor(QPalette::Highlight, colour(argb::highlight));
    palette.setColor(QPalette::HighlightedText, Qt::black);
    palette.setColor(QPalette::Link, colour(argb::linkBlue));
    palette.setColor(QPalette::LinkVisited, colour(argb::linkBlue));
    palette.setColor(QPalette::PlaceholderText, colour(argb::placeholderGrey));
    // Tooltips are dark with white text, the reverse of the light windows.
    palette.setColor(QPalette::ToolTipBase, QColor(0x61, 0x61, 0x61));
    palette.setColor(QPalette::ToolTipText, Qt::white);
    palette.setColor(QPalette::Light, Qt::white);
    palette.setColor(QPalette::Midlight, panelBgColor());
    palette.setColor(QPalette::Mid, colour(argb::highlight));
    palette.setColor(QPalette::Dark, QColor(0xB0, 0x96, 0x60));
    palette.setColor(QPalette::Shadow, QColor(0x60, 0x50, 0x40));
    // setColor() without a group fills all groups, so the disabled text colours must come after
    // the calls above, or they would be overwritten.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, colour(argb::inactive));
    app.setPalette(palette);
    QToolTip::setPalette(palette);

    QFont font(QStringLiteral("DejaVu Sans"));
    // The hint steers the choice of a substitute where the named family is not installed.
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(14);
    app.setFont(font);
    // A copy, so tooltips share the family and hint and differ only in size.
    QFont tipFont = font;
    tipFont.setPixelSize(12);
    QToolTip::setFont(tipFont);
}

} // namespace plovar
