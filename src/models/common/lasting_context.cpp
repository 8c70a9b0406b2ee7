/*
 * Hands out one shared QObject, created by the first call and never deleted.
 */
#include "models/common/lasting_context.h"

#include <QObject>

namespace models {

QObject *lastingContext() {
    static QObject *const context = new QObject;
    return context;
}

} // namespace models
