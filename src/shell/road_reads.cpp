#include "shell/road_reads.h"

#include <utility>

namespace plovar {

namespace {
std::optional<RoadReads> &kept() {
    static std::optional<RoadReads> reads;
    return reads;
}
} // namespace

void keepRoadReads(RoadReads reads) {
    kept() = std::move(reads);
}

std::optional<RoadReads> takeRoadReads(const QString &webId) {
    std::optional<RoadReads> reads = std::exchange(kept(), std::nullopt);
    if (reads && reads->webId != webId)
        return std::nullopt;
    return reads;
}

} // namespace plovar
