#pragma once

#include <QString>

namespace plovar {

// The display forms of the card numbers, in their groups. The empty text and
// "N/A" give "N/A"; the characters are not checked to be digits. A stored
// number too short for its groups (written by another program) is shown as
// stored.
//
//   Medicare    "1234-56789-0 1"    (4-5-1, a blank before the rest; 10 or more)
//   healthcare  "1234 5678 9012 3456" (4-4-4 and the rest; 12 or more)
//   pension     "123-456-789 "      (3-3 and the rest, then a blank; 6 or more)
QString formatMedicareNumber(const QString &text);
QString formatHealthcareNumber(const QString &text);
QString formatPensionNumber(const QString &text);

} // namespace plovar
