/*
 * Checks the first-run form and prepares what it shows and hands on. Each single check answers a
 * message or an empty text, and validateSetupForm runs them field by field and keeps the first
 * message of each failing one. Apart from the required check, the text checks accept empty input,
 * so that an empty field is reported as missing and not as malformed. The rest turns the values
 * into profile entries and the missing resources into short lines.
 */
#include "screens/profile/setup_form_checks.h"

#include "utils/format_phone_number.h"

#include <plovar/settings.h>

#include <QRegularExpression>

namespace plovar::setup {

// Built on the first call and kept for the whole run, so the reference stays valid.
const QStringList &fieldNames() {
    static const QStringList names = {QStringLiteral("name"),
                                      QStringLiteral("gender"),
                                      QStringLiteral("language"),
                                      QStringLiteral("email"),
                                      QStringLiteral("phone"),
                                      QStringLiteral("password"),
                                      QStringLiteral("repassword"),
                                      QStringLiteral("enckeyremember"),
                                      QStringLiteral("providepermission")};
    return names;
}

// The passwords and the choice to remember the key are left out. A drop-down without a choice
// becomes an empty text, and the permission is written as "true" or "false".
models::OrderedMap<QString> SetupFormValues::profileValues() const {
    return {
        {QStringLiteral("name"), name},
        {QStringLiteral("gender"), gender.value_or(QString())},
        {QStringLiteral("language"), language.value_or(QString())},
        {QStringLiteral("email"), email},
        {QStringLiteral("phone"), phoneWithoutBlanks(phone)},
        {QStringLiteral("providepermission"),
         providepermission ? QStringLiteral("true") : QStringLiteral("false")},
    };
}

// No value, an empty text and blanks alone all count as missing.
QString requiredCheck(const std::optional<QString> &value) {
    if (!value || value->trimmed().isEmpty())
        return QLatin1String(message::required);
    return {};
}

QString emailCheck(const QString &text) {
    if (text.isEmpty())
        return {};
    // A plain or quoted local part, and a host name or an IPv4 address in brackets.
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(([^<>()[\]\\.,;:\s@"]+(\.[^<>()[\]\\.,;:\s@"]+)*)|(".+"))@)"
        R"(((\[[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\])|(([a-zA-Z\-0-9]+\.)+[a-zA-Z]{2,}))$)"));
    return pattern.match(text.toLower()).hasMatch() ? QString() : QLatin1String(message::email);
}

QString numericCheck(const QString &text) {
    if (text.isEmpty())
        return {};
    // A leading sign has to be allowed for numbers in the "+61" form. "5." and ".5" pass too;
    // "04a" and "1e3" fail.
    static const QRegularExpression number(QStringLiteral(R"(^[+-]?(\d+(\.\d*)?|\.\d+)$)"));
    return number.match(text).hasMatch() ? QString() : QLatin1String(message::numeric);
}

QString phoneCheck(const QString &text) {
    if (text.isEmpty())
        return {};
    // The second alternative has no start anchor: any text ending in "04" and
    // eight more digits matches.
    static const QRegularExpression phone(
        QStringLiteral(R"(^(\+61\s?([1-9]\s?\d{4}\s?\d{4})$)|(04\d{2}\s?\d{3}\s?\d{3})$)"));
    // "+61412345678" fits the first form as 4, 1234 and 5678 after the country code; "0412345678"
    // fits the second as 0412, 345 and 678.
    return phone.match(text).hasMatch() ? QString() : QLatin1String(message::phone);
}

models::OrderedMap<QString> validateSetupForm(const SetupFormValues &values) {
    models::OrderedMap<QString> failures;
    // The order of the messages is their priority. All of them are worked out before the call, so
    // each check must cope with input that an earlier one has already rejected.
    const auto first = [&](const char *field, std::initializer_list<QString> messages) {
        for (const QString &text : messages) {
            if (!text.isEmpty()) {
                failures.insert(QLatin1String(field), text);
                return;
            }
        }
    };
    first("name", {requiredCheck(values.name)});
    first("gender", {requiredCheck(values.gender)});
    first("language", {requiredCheck(values.language)});
    first("email", {requiredCheck(values.email), emailCheck(values.email)});
    // The blanks that group a number's digits ("0412 345 678") are no part of it.
    const QString phone = phoneWithoutBlanks(values.phone);
    // For the phone, an empty text gives the required message, "04x" the numeric one and "12345"
    // the Australian format one.
    first("phone", {requiredCheck(values.phone), numericCheck(phone), phoneCheck(phone)});
    first("password", {requiredCheck(values.password)});
    // With a password typed and nothing repeated, both checks fail and the required message wins
    // over the mismatch.
    first("repassword",
          {requiredCheck(values.repassword),
           values.repassword == values.password ? QString() : QLatin1String(message::mismatch)});
    first("providepermission",
          {values.providepermission ? QString() : QLatin1String(message::permission)});
    return failures;
}

const QStringList &genderChoices() {
    static const QStringList choices = {QStringLiteral("Male"), QStringLiteral("Female"),
                                        QStringLiteral("Other")};
    return choices;
}

const QStringList &languageChoices() {
    static const QStringList choices = {
        QStringLiteral("English"), QString::fromUtf8(settings::localLanguageOne),
        QString::fromUtf8(settings::localLanguageTwo), QStringLiteral("Other")};
    return choices;
}

QString resourceListPrefix(const QStringList &urls) {
    if (urls.isEmpty())
        return {};
    // For a web URL the five parts are the scheme, the empty text between the two slashes, the
    // host and the first two path parts. A URL with fewer parts comes back whole.
    return urls.first().split(QLatin1Char('/')).mid(0, 5).join(QLatin1Char('/')).trimmed();
}

QList<ResourceLine> resourceLines(const models::MissingResources &missing) {
    // Folders come first, so the prefix is taken from a folder whenever one is missing, and from
    // the first file otherwise.
    const QStringList urls = missing.folders + missing.files;
    const QString prefix = resourceListPrefix(urls);
    QList<ResourceLine> lines;
    const auto add = [&](const QString &url, bool folder) {
        if (url.trimmed() == prefix)
            return;
        QString text = url;
        const qsizetype at = text.indexOf(prefix + QLatin1Char('/'));
        // The extra 1 is the slash after the prefix, which leaves "data/a.ttl" of a file below it.
        // A URL without the prefix keeps its full text.
        if (at >= 0)
            text.remove(at, prefix.size() + 1);
        lines.append({folder, text});
    };
    for (const QString &url : missing.folders)
        add(url, true);
    for (const QString &url : missing.files)
        add(url, false);
    return lines;
}

} // namespace plovar::setup
