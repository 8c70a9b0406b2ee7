/*
 * Turns addresses into links that open a web map search. The address travels inside the link
 * itself: addressLinkSpan encodes it behind a prefix, connectAddressLinks checks the prefix and
 * decodes the rest, and openAddressLink logs the tap, builds the map address and opens it. One
 * handler can therefore serve a label with several addresses.
 */
#include "widgets/address_link.h"

#include "constants/app_texts.h"
#include "constants/colours.h"
#include "shell/shell_services.h"
#include "utils/shell_log.h"
#include "widgets/show_popup.h"

#include <plovar/settings.h>

#include <QLabel>
#include <QPointer>

namespace plovar {

namespace {

const QString linkScheme = QStringLiteral("address:");

bool isLinked(const QString &text) {
    return !text.isEmpty() && text != QLatin1String("N/A");
}

} // namespace

// The match is case-sensitive and the first one wins: a text that names both sites gives the main
// clinic.
QUrl addressMapUrl(const QString &text) {
    QString search = text;
    if (text.contains(QLatin1String("Morvane Quenridale")))
        search = QString::fromUtf8(settings::mainClinicStreetAddress);
    else if (text.contains(QLatin1String("Corlin Street")))
        search = QString::fromUtf8(settings::secondSiteStreetAddress);
    // The address is one path segment: whatever could end or split it ("/",
    // "?", "#") is percent-encoded, and blanks become "+".
    QByteArray segment = QUrl::toPercentEncoding(search, " ,");
    // A "+" in the address is already "%2B" here, so it stays distinct from a blank: "1 A+B St,
    // C/D" becomes "1+A%2BB+St,+C%2FD".
    segment.replace(' ', '+');
    QByteArray base = QByteArray(settings::webMapBase);
    while (base.endsWith('/'))
        base.chop(1);
    return QUrl::fromEncoded(base + "/maps/place/" + segment + '/', QUrl::StrictMode);
}

QString addressLinkSpan(const QString &text, std::optional<int> fontSize) {
    if (!isLinked(text))
        return text.toHtmlEscaped();
    // The four values go in through a single arg call, which does not search inserted text again;
    // chained calls could take the "%20" in "address:1%20A" for a placeholder.
    return QStringLiteral("<a href=\"%1\" style=\"color:%2; text-decoration:underline; "
                          "font-size:%3px;\">%4</a>")
        .arg(linkScheme + QString::fromLatin1(QUrl::toPercentEncoding(text)),
             colour(argb::linkBlue).name(), QString::number(fontSize.value_or(16)),
             text.toHtmlEscaped());
}

void openAddressLink(QWidget *context, const QString &text, const QString &webId,
                     const AuthDataPtr &authData, const QString &category) {
    ShellServices &services = shellServices();
    // Without sign-in data the log entry is skipped, yet the map still opens.
    if (authData)
        services.writeLogData(webId, *authData, category, QStringLiteral("Address-map"),
                              userActivityList().at(8));
    const QUrl url = addressMapUrl(text);
    if (!url.isValid() || !services.openUrl || !services.openUrl(url)) {
        qCWarning(lcShell) << "cannot open the map for an address";
        showPopup(context, QStringLiteral("Warning!"), QStringLiteral("Cannot launch google map!"));
    }
}

// Call it once per label: each call adds another handler, and one tap would then open the map
// several times.
void connectAddressLinks(QLabel *label, const QString &webId, const AuthDataPtr &authData,
                         const QString &category) {
    label->setTextFormat(Qt::RichText);
    // If QLabel opened external links itself, it would not emit linkActivated and the handler
    // below would not run.
    label->setOpenExternalLinks(false);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    QObject::connect(label, &QLabel::linkActivated, label,
                     [label, webId, authData, category](const QString &href) {
                         // Only the spans made above; any other link stays shut.
                         if (!href.startsWith(linkScheme))
                             return;
                         const QString text =
                             QUrl::fromPercentEncoding(href.mid(linkScheme.size()).toLatin1());
                         openAddressLink(label, text, webId, authData, category);
                     });
}

QLabel *addressLink(const QString &text, QWidget *context, const QString &webId,
                    const AuthDataPtr &authData, const QString &category,
                    std::optional<int> fontSize) {
    auto *label = new QLabel(context);
    label->setObjectName(QStringLiteral("addressLink"));
    label->setWordWrap(true);
    if (!isLinked(text)) {
        label->setTextFormat(Qt::PlainText);
        label->setText(text);
        return label;
    }
    label->setText(addressLinkSpan(text, fontSize));
    connectAddressLinks(label, webId, authData, category);
    return label;
}

} // namespace plovar
