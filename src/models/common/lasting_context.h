#pragma once

class QObject;

namespace models {

// An object of the app's event-loop thread that lives as long as the process
// (made on first use, which must be on that thread). Work that may outlive the
// screen that started it, such as a key pair being made or a pod check of a
// page the patient has already left, answers through it, and the screen
// checks that it is still there: a continuation whose own context object has
// gone before the work ends stops debug builds.
QObject *lastingContext();

} // namespace models
