/*
 * Holds one set of login reads in a process-wide slot until it is taken or dropped, and wraps a
 * transport so that replies already read can stand in for requests. Keeping overwrites the slot;
 * taking empties it.
 */
#include "shell/road_reads.h"

#include <models/common/pod_layout.h>

#include <QUrl>

#include <memory>
#include <utility>

namespace plovar {

namespace {
std::optional<RoadReads> &kept() {
    static std::optional<RoadReads> reads;
    return reads;
}
} // namespace

const QStringList &keptFilePaths() {
    using namespace models::layout;
    static const QStringList paths{path(folder::medical, file::communicare),
                                   path(folder::personal, file::profile), indKeysPath(),
                                   encKeysPath()};
    return paths;
}

void keepRoadReads(RoadReads reads) {
    kept() = std::move(reads);
}

std::optional<RoadReads> takeRoadReads(const QString &webId) {
    // The slot is emptied before the WebID is compared, so reads of another account are discarded,
    // not left for a later call.
    std::optional<RoadReads> reads = std::exchange(kept(), std::nullopt);
    if (reads && reads->webId != webId)
        return std::nullopt;
    return reads;
}

void dropRoadReads() {
    kept().reset();
}

models::HttpTransport answeringFrom(QHash<QString, models::HttpReply> files,
                                    models::HttpTransport next) {
    // By the address as a request names it.
    auto unused = std::make_shared<QHash<QString, models::HttpReply>>();
    // Keys pass through QUrl so that they are spelled as url.toString() spells them in the lookup
    // below.
    for (auto read = files.cbegin(); read != files.cend(); ++read)
        unused->insert(QUrl(read.key()).toString(), read.value());
    // Copies of the returned function share one map, so a reply used through one is gone for the
    // others.
    return [unused, next = std::move(next)](const QByteArray &method, const QUrl &url,
                                            const models::HttpHeaders &headers,
                                            const QByteArray &body,
                                            models::Credentials credentials) {
        if (method == "GET") {
            const auto read = unused->constFind(url.toString());
            if (read != unused->cend()) {
                // Copied out first, because the erase ends the entry.
                const models::HttpReply reply = *read;
                unused->erase(read);
                return QtFuture::makeReadyFuture(reply);
            }
        }
        return next(method, url, headers, body, credentials);
    };
}

} // namespace plovar
