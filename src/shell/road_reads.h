#pragma once

// What the login road read on its way that the home page it opens would
// otherwise read again at once: the WebID profile (read to find the issuer)
// and the updates folder's listing (the structure check's probe of it). The
// road keeps them just before it opens the home page; that page's load takes
// them, once. Used on the event-loop thread only.

#include <models/common/container_list.h>

#include <QString>

#include <optional>

namespace plovar {

struct RoadReads {
    QString webId;
    QString profileDocument; // "" when the road did not read it
    std::optional<models::ContainerList> updateFiles;
};

void keepRoadReads(RoadReads reads);
// The reads kept for this WebID, handed out once; nothing when there are none.
std::optional<RoadReads> takeRoadReads(const QString &webId);

} // namespace plovar
