#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace plovar {

// The clinic staff that its record names as authors of advice: the display
// name of each staff id (the deployment's table) and their picture among the
// app's images. "DOCTOR" is the generic doctor: a picture and no name.
inline constexpr const char *genericDoctorId = "DOCTOR";

// The ids of the table, in its order.
QStringList staffIds();
// The display name of a staff id; nothing for "DOCTOR" or an id the table lacks.
std::optional<QString> staffName(const QString &staffId);
// The picture of a staff id (a resource path); the generic doctor's for
// "DOCTOR" and for an id without a picture of its own.
QString staffPhoto(const QString &staffId);

} // namespace plovar
