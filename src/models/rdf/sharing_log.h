#pragma once

#include <QList>
#include <QString>

// The sharing logs that other parties keep in the pod
// (solid-health/sharing/sharedbyme.log and sharedwithme.log): one JSON object
// whose keys are resource URLs, each holding an object whose keys are WebIDs.
namespace models {

struct SharedResource {
    QString resourceUrl;
    QString webId; // the first WebID of the resource, in the text's order
    bool operator==(const SharedResource &other) const = default;
};

// The log's resources in the text's order, each with its first WebID (a
// resource with no WebID is left out). The members' order is the text's,
// which a JSON object does not keep, so the text is read here. The empty
// text is an empty log. Raises ReaderError for text that is not JSON or not
// an object of objects.
QList<SharedResource> readSharingLog(const QString &jsonText);

} // namespace models
