#pragma once

#include <models/common/ordered_map.h>
#include <models/common/structure_check.h>

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The first-run form's values, its checks and the list of what it will create.
namespace plovar::setup {

// The messages of the checks.
namespace message {
inline constexpr const char *required = "This field cannot be empty.";
inline constexpr const char *email = "This field requires a valid email address.";
inline constexpr const char *numeric = "Invalid number format";
inline constexpr const char *phone = "Invalid Australian phone number format";
inline constexpr const char *mismatch = "Passwords do not match";
inline constexpr const char *permission = "You must provide permission to continue";
} // namespace message

// The field names, in the form's order.
const QStringList &fieldNames();

// The form's values. A drop-down without a choice holds nothing.
struct SetupFormValues {
    QString name;
    std::optional<QString> gender;
    std::optional<QString> language;
    QString email;
    QString phone;
    QString password;
    QString repassword;
    bool enckeyremember = true;
    bool providepermission = false;

    // What the private profile is made from: the full name, gender,
    // language, e-mail, phone (without blanks) and the permission.
    models::OrderedMap<QString> profileValues() const;
};

// The checks; each answers its message, or the empty text when it passes.
QString requiredCheck(const std::optional<QString> &value);
QString emailCheck(const QString &text);
QString numericCheck(const QString &text);
QString phoneCheck(const QString &text);

// Each failing field's message (the first check it fails), by field name in
// the form's order; empty when the form is valid. The phone number's checks
// ignore its blanks.
models::OrderedMap<QString> validateSetupForm(const SetupFormValues &values);

// The drop-downs' choices.
const QStringList &genderChoices();
const QStringList &languageChoices();

// One line of the list of resources that will be created.
struct ResourceLine {
    bool folder;
    QString text; // the URL with the listing prefix and the "/" after it removed
};

// The listing prefix: the first five "/"-separated parts of the first URL,
// joined again with "/" and trimmed (the pod root followed by "solid-health").
QString resourceListPrefix(const QStringList &urls);

// The missing folders, then the missing files; a URL that is the prefix
// itself (the folder solid-health) gets no line.
QList<ResourceLine> resourceLines(const models::MissingResources &missing);

} // namespace plovar::setup
