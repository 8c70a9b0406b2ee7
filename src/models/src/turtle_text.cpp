/*
 * Escapes text with rdf::escapeString(), converting to UTF-8 and back; callers add the quotes.
 */
#include "turtle_text.h"

#include <rdf_graph/escape.h>

namespace models::detail {

QString escapeString(const QString &text) {
    return QString::fromStdString(rdf::escapeString(text.toStdString()));
}

} // namespace models::detail
