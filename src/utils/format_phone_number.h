#pragma once

#include <QString>

#include <stdexcept>

namespace plovar {

// A stored phone number that has no display form.
class PhoneFormatError : public std::invalid_argument {
public:
    PhoneFormatError()
        : std::invalid_argument("Invalid phone number format") {}
};

// The display form of a stored phone number: a mobile number "04" + 8 digits
// or "+" + 11 digits is shown "+61 4 1234 5678"; the empty text and "N/A" give
// "N/A". Throws PhoneFormatError for any other text.
QString formatPhoneNumber(const QString &text);

// The same, but a number without a display form is shown as stored.
QString phoneNumberForDisplay(const QString &text);

// A typed phone number without the blanks that group its digits ("0412 345
// 678" is "0412345678"); what is checked and stored.
QString phoneWithoutBlanks(const QString &text);

} // namespace plovar
