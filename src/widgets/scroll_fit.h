#pragma once

class QScrollArea;

namespace plovar {

// Makes a resizable scroll area give its widget the height the widget needs
// at the viewport's width, so that wrapped texts inside it are never cut:
// the area on its own sizes the widget by its minimum size, which does not
// count the extra lines a wrapped text takes at a narrower width.
void fitScrolledHeight(QScrollArea *area);

} // namespace plovar
