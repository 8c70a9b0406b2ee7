#include "logging.h"
#include "solid_oidc/http_util.h"
#include "solid_oidc/solid_oidc.h"

#include <rdf_graph/error.h>
#include <rdf_graph/graph.h>

namespace solid_oidc {

QString getIssuerUri(const QString &profileText, const QString &webId) {
    const QString document = QUrl(webId).adjusted(QUrl::RemoveFragment).toString();
    rdf::Graph graph;
    try {
        // Others write to a profile too (addresses, trusted apps): the statements
        // about blank nodes and collections are left out.
        graph.parseTurtle(profileText.toStdString(), document.toStdString(),
                          {.skipBlankNodeStatements = true});
    } catch (const rdf::Error &error) {
        qCWarning(lcOidc).noquote()
            << "profile" << logText(document) << "is not Turtle:" << logText(error.what());
        throw LoginError(QStringLiteral("The WebID's profile could not be read."));
    }
    // The issuer as the profile states it for this WebID; <#me> and <../> forms resolve against the
    // profile.
    QString issuer;
    const rdf::URIRef subject(webId.toStdString());
    const rdf::URIRef oidcIssuer("http://www.w3.org/ns/solid/terms#oidcIssuer");
    for (const rdf::Term &object : graph.resolvedObjects(subject, oidcIssuer)) {
        if (object.isUriRef())
            issuer = QString::fromStdString(std::string(object.value()));
    }
    return issuer;
}

} // namespace solid_oidc
