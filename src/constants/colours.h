#pragma once

#include <QColor>

namespace plovar {

// The app's fixed colours, as ARGB values.
namespace argb {
inline constexpr QRgb panelBg = 0xFFF5EDDE;   // beige panels and the side menu
inline constexpr QRgb highlight = 0xFFDBBA78; // sand: highlights, dividers, buttons
inline constexpr QRgb footerBg = 0xFFF0E2C6;  // the side menu's footer
inline constexpr QRgb inactive = 0xFF8793B2;  // inactive entries and section labels
inline constexpr QRgb barSelected =
    0xFFE22C2C; // the selected bottom-bar item (0xFFE64949 gave 3.88:1)
inline constexpr QRgb stripText = 0xFF757575;  // grey of shade 600
inline constexpr QRgb toolTipBg1 = 0xCC607D8B; // blue-grey at 80% opacity
inline constexpr QRgb linkBlue = 0xFF1565C0;   // links in rich texts
inline constexpr QRgb amber = 0xFFFFC107;
inline constexpr QRgb green = 0xFF4CAF50;
inline constexpr QRgb black87 = 0xDE000000; // black at 87%
inline constexpr QRgb barrier = 0x8A000000; // the dimmed page behind dialogs and the drawer
// Behind the busy dialog, whose white message stands on the page itself: dark
// enough that no text of the page competes with it (black on white shows at
// under 1.5:1 beneath it).
inline constexpr QRgb busyBarrier = 0xD9000000;

// Colours moved so that text reads on its ground: small text needs 4.5:1
// contrast with its ground, large text (24 px, or 18.7 px bold) 3:1. Where a
// text and its ground had less, the one of the two that needed the smaller
// change kept its hue and saturation and took the nearest lightness that
// gives enough.
// Sand with white letters, and sand letters on white: buttons, unselected
// tabs, the bottom bar's other items.
inline constexpr QRgb sandForText = 0xFF957028;
inline constexpr QRgb loadingPanel = 0xFF95702D;    // the loading panel, under white letters
inline constexpr QRgb inactiveOnPanel = 0xFF7B89AB; // inactive entries (large) on the panel colour
inline constexpr QRgb inactiveText = 0xFF66769D;    // small section labels on white
inline constexpr QRgb alertRed = 0xFFEE0000;        // warnings in red on white
inline constexpr QRgb brownOnPanel = 0xFFB54A0D;    // the dialogs' text buttons on the panel colour
inline constexpr QRgb badgeRed = 0xFFE32B27;        // the count badge, under white figures
inline constexpr QRgb brownOnGrey = 0xFFA7450C;     // brown letters on the grey of a button
inline constexpr QRgb placeholderGrey =
    0xFF6B6B6B; // hints in empty fields, on white or a control's light grey
inline constexpr QRgb greyOnPanel =
    0xFF6B6B6B; // grey letters on the panel colour: captions, the unit not in force
// The bottom bar's items under the pointer or pressed, on the grey those
// states lay over the white (0xFFEBEBEB pressed, 0xFFF7F7F7 under the pointer).
inline constexpr QRgb sandOnShade = 0xFF866524;     // the other items
inline constexpr QRgb selectedOnShade = 0xFFD11D1D; // the selected item
// The selected tab of the lifestyle and medical pages (its letters, icon and underline).
inline constexpr QRgb tabSelected = 0xFFBE4E0E;
inline constexpr QRgb lockIcon = 0xFFD89E7A; // the lock beside a locked title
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
