#pragma once

class QApplication;

namespace plovar {

// The app's look: the Fusion style, a light palette in the app's colours and
// the system sans font.
void applyAppTheme(QApplication &app);

} // namespace plovar
