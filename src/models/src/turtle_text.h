#pragma once

#include <QString>

namespace models::detail {

// A text as the inside of a Turtle or SPARQL string literal in double quotes.
QString escapeString(const QString &text);

} // namespace models::detail
