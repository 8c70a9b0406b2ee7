#pragma once

#include <QString>

#include <exception>

class QWidget;

namespace plovar {

struct Move;

// Why a save of the patient's data failed, in words for the patient: the
// stored record could not be read or opened (nothing was written), someone
// else wrote first, the pod answered with a redirect (which names where it
// pointed, the same on every save), it was not known afterwards whether the
// pod holds the change or will, it was not saved and cannot arrive late (so
// saving again is safe), the pod keeps a cut copy of it (saving again mends
// it), or the pod refused or could not be reached.
QString saveFailureReason(const std::exception &error);

// Whether the save may have landed unseen: its write got no clear answer and
// the record could not be read afterwards (models::UnsettledWrite). A page
// then reads the record again before it offers the save again, so that a
// second save does not add what the first one stored.
bool saveOutcomeUnknown(const std::exception &error);

// Carries the move out (a page that reads the record again), then shows the
// message over the page it opened: a dialog shown before the move would go
// with the page that opened it.
void moveThenTell(QWidget *context, const Move &move, const QString &title, const QString &message);

} // namespace plovar
