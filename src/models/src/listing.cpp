/*
 * Answers with an empty ContainerList, whatever body and URL are given.
 */
#include "pod_request.h"

namespace models::detail {

ContainerList parseListing(const QByteArray &body, const QString &containerUrl) {
    Q_UNUSED(body);
    Q_UNUSED(containerUrl);
    return {};
}

} // namespace models::detail
