#pragma once

#include <QColor>

namespace plovar {

// The app's fixed colours, as ARGB values.
namespace argb {
inline constexpr QRgb panelBg = 0xFFF5EDDE;     // beige panels and the side menu
inline constexpr QRgb highlight = 0xFFDBBA78;   // sand: highlights, dividers, buttons
inline constexpr QRgb footerBg = 0xFFF0E2C6;    // the side menu's footer
inline constexpr QRgb inactive = 0xFF8793B2;    // inactive entries and section labels
inline constexpr QRgb barSelected = 0xFFE64949; // the selected bottom-bar item
inline constexpr QRgb stripText = 0xFF757575;   // grey of shade 600
inline constexpr QRgb toolTipBg1 = 0xCC607D8B;  // blue-grey at 80% opacity
inline constexpr QRgb linkBlue = 0xFF1565C0;    // links in rich texts
inline constexpr QRgb amber = 0xFFFFC107;
inline constexpr QRgb green = 0xFF4CAF50;
inline constexpr QRgb black87 = 0xDE000000; // black at 87%
inline constexpr QRgb barrier = 0x8A000000; // the dimmed page behind dialogs and the drawer

// Colours moved so that text reads on its ground. Where a text and its
// ground had less than 3:1 contrast, the one of the two that needed the
// smaller change kept its hue and saturation and took the nearest lightness
// that gives 3:1.
inline constexpr QRgb sandForText = 0xFFBB8D32;  // sand with white letters, sand letters on white
inline constexpr QRgb loadingPanel = 0xFFBB8D39; // the loading panel, under white letters
inline constexpr QRgb inactiveOnPanel = 0xFF7B89AB; // inactive entries on the panel colour
} // namespace argb

inline QColor colour(QRgb value) {
    return QColor::fromRgba(value);
}

inline QColor panelBgColor() {
    return colour(argb::panelBg);
}
inline QColor stripTextColor() {
    return colour(argb::stripText);
}
inline QColor toolTipBgColor1() {
    return colour(argb::toolTipBg1);
}

// The five colours of the busy dialog's indicator, in their order.
inline constexpr QRgb kDefaultQelColors[5] = {0xFFDBBA78, 0xFFD89E7A, 0xFFBE830E, 0xFFB65D22,
                                              0xFFBE4E0E};

} // namespace plovar
