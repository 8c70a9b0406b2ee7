/*
 * Keeps one table of editable profile keys with their patterns and dialog texts, and answers
 * questions about a key from it. fieldValue() and isValidField() both look the key up through
 * fieldRule(), so a key becomes editable by gaining a row in rules().
 */
#include "home/field_rules.h"

#include "utils/format_phone_number.h"

#include <plovar/settings.h>

#include <QList>
#include <QRegularExpression>

namespace plovar {

namespace {

const QString datePattern = QStringLiteral(R"(^\d{4}-\d{2}-\d{2}$)");
// Either "+61" and nine digits of which the first is not 0, or ten digits with an optional "+9" or
// "09" before them. "+61498765432" and "0412345678" match; "+610498765432" does not, because of
// the 0 after "+61".
const QString phonePattern = QStringLiteral(R"(^(?:\+61[1-9][0-9]{8}|(?:[+0]9)?[0-9]{10})$)");

FieldRule detail(const QString &key, const QString &pattern, const QString &hint,
                 bool numeric = false) {
    return {key, pattern, QStringLiteral("Edit ") + key, hint, numeric};
}

// The digit count only fills the hint, as in "Edit pension (9 digits)"; the pattern does the
// checking, so the two must be changed together. numeric keeps its default of false, so blanks in
// these numbers are not removed.
FieldRule number(const QString &key, const QString &pattern, int digits) {
    const QString edit = QStringLiteral("Edit ") + key;
    return {key, pattern, edit, edit + QStringLiteral(" (%1 digits)").arg(digits)};
}

// The hint names the key without its ending: "medicareExpire" gives "medicare (YYYY-MM-DD)".
FieldRule expiry(const QString &key) {
    QString shortKey = key;
    shortKey.remove(QStringLiteral("Expire"));
    return {key, datePattern, QStringLiteral("Edit Expire Date"),
            shortKey + QStringLiteral(" (YYYY-MM-DD)")};
}

// Built on the first call and never changed afterwards, so the pointers that fieldRule() hands out
// stay valid.
const QList<FieldRule> &rules() {
    static const QList<FieldRule> table = {
        detail("address", QStringLiteral(R"(^[a-zA-Z0-9\s,]{5,}$)"), "Edit address"),
        detail("bestContactPhone", phonePattern, "+61XXXXXXXXX", true),
        detail("alternativeContactPhone", phonePattern, "+61XXXXXXXXX", true),
        detail("email", QStringLiteral(R"(^[\w-]+(\.[\w-]+)*@[\w-]+(\.[\w-]+)+$)"),
               QStringLiteral("yourname@") + QLatin1String(settings::clientMailDomain)),
        detail("dob", datePattern, "YYYY-MM-DD"),
        number("medicare", QStringLiteral("^[0-9]{11}$"), 11),
        number("healthcare", QStringLiteral("^[0-9]{16}$"), 16),
        number("pension", QStringLiteral("^[0-9]{9}$"), 9),
        expiry("medicareExpire"),
        expiry("healthcareExpire"),
        expiry("pensionExpire"),
    };
    return table;
}

} // namespace

const FieldRule *fieldRule(const QString &key) {
    for (const FieldRule &rule : rules()) {
        if (rule.key == key)
            return &rule;
    }
    return nullptr;
}

QString fieldValue(const QString &typed, const QString &key) {
    const FieldRule *rule = fieldRule(key);
    return rule && rule->numeric ? phoneWithoutBlanks(typed) : typed;
}

bool isValidField(const QString &value, const QString &key) {
    const FieldRule *rule = fieldRule(key);
    if (!rule)
        return false;
    // The check applies to the text without blanks for the phone numbers, so a caller that stores
    // the value needs fieldValue() too, not the typed text.
    const QString text = fieldValue(value, key);
    const QRegularExpression pattern(rule->pattern);
    const QRegularExpressionMatch match = pattern.match(text);
    // "$" would also match before a final line break: the whole text must match.
    return match.hasMatch() && match.capturedStart() == 0 && match.capturedEnd() == text.size();
}

QString invalidFieldTitle(const QString &key) {
    return QStringLiteral("Invalid ") + key;
}

QString invalidFieldMessage(const QString &key) {
    return QStringLiteral("Please enter a valid ") + key + QStringLiteral(" format.");
}

} // namespace plovar
