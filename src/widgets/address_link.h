#pragma once

#include "shell/signed_in.h"

#include <QString>
#include <QUrl>

#include <optional>

class QLabel;
class QWidget;

namespace plovar {

// The web map's place search for an address: the main clinic's or the second
// site's configured street address when the text names the health service or
// "Corlin Street", otherwise the text itself; blanks become "+".
QUrl addressMapUrl(const QString &text);

// An address as a piece of rich text, for a label that shows it inside a
// line: a blue underlined link at the font size (16 when none is given), or,
// for an empty text or "N/A", the plain text. The text is escaped.
QString addressLinkSpan(const QString &text, std::optional<int> fontSize = {});

// What a tap on an address does: appends the log entry (the category,
// "Address-map", "click-hyperlink") without waiting, opens the map search in
// the browser, and shows "Warning!" / "Cannot launch google map!" when it
// cannot be opened.
void openAddressLink(QWidget *context, const QString &text, const QString &webId,
                     const AuthDataPtr &authData, const QString &category);

// A label that shows only the address (addressLinkSpan) and opens it when
// tapped; for an empty text or "N/A" a plain label with no action.
QLabel *addressLink(const QString &text, QWidget *context, const QString &webId,
                    const AuthDataPtr &authData, const QString &category,
                    std::optional<int> fontSize = {});

// For a label whose rich text holds address spans among other (escaped) text:
// a tap on a span opens that address as above.
void connectAddressLinks(QLabel *label, const QString &webId, const AuthDataPtr &authData,
                         const QString &category);

} // namespace plovar
