#pragma once

#include <QString>

namespace models {

// One statement of a parsed Turtle text, as the readers walk it: the subject
// and predicate IRIs and the object's value (an IRI text or a literal's
// lexical form, without quotes, datatype or language tag).
struct TextTriple {
    QString sub;
    QString pre;
    QString obj;
};

} // namespace models
