#pragma once

#include <QString>

namespace plovar {

// The display form of a clinic date-time "yyyy-MM-ddTHH:mm:ss", read as the
// clock time written (no zone conversion): "2pm Tue 05 Mar 2024" (the hour on
// the 12-hour clock with "am" or "pm", weekday, day, month, year). "N/A" for
// the empty text and for a text that is not such a date-time.
QString convertIsoDateToReadable(const QString &text);

} // namespace plovar
