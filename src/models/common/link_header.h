#pragma once

// The Link header of a server's answer (RFC 8288): the addresses it names by
// relation. A pod server names there the access-control document of every
// resource it answers for (rel="acl"), and an access-control document its own
// kind (rel="type").

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace models {

// The targets of the links whose "rel" holds the relation (compared without
// regard to case; "rel" may list several relations), resolved against the
// address the answer came from, in header order. Several Link headers arrive
// joined by ", ". A link that cannot be read ends the reading: the links
// before it are answered.
QStringList linkTargets(const QByteArray &header, const QString &relation, const QUrl &base);

// The address of the resource's access-control document: the first rel="acl"
// link, or the resource's address followed by ".acl" when the server names
// none. A link to another origin than the resource's is refused with PodError
// (aclElsewhereMessage): the document would be read and written with the
// login, which goes to the pod's own server only.
QString aclAddress(const QByteArray &linkHeader, const QString &resourceUrl);
// "The pod names the access-control document of <resource> on another server
// (<address>). ..."
QString aclElsewhereMessage(const QString &resourceUrl, const QString &aclUrl);

// Whether the answer calls the resource an access control resource of Access
// Control Policies (rel="type"), the access control other than Web Access
// Control that pod servers offer.
bool namesAcpAccessControl(const QByteArray &linkHeader, const QUrl &base);

} // namespace models
