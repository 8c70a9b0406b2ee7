#include "common/models_logging.h"
#include "common/pod_request.h"
#include "models/main/namespaces.h"

#include <rdf_graph/error.h>
#include <rdf_graph/graph.h>

namespace models::detail {

ContainerList parseListing(const QByteArray &body, const QString &containerUrl) {
    rdf::Graph graph;
    try {
        if (body.trimmed().isEmpty())
            throw rdf::Error("an empty listing");
        // The server lists a folder created with a charset in its content type
        // with that parameter as a blank node: its statements are left out.
        graph.parseTurtle(body.toStdString(), containerUrl.toStdString(),
                          {.skipBlankNodeStatements = true});
    } catch (const rdf::Error &error) {
        qCWarning(lcModels).noquote() << "the listing of" << logText(containerUrl)
                                      << "is not Turtle:" << logText(error.what());
        throw PodError(QLatin1String(message::loadFailed));
    }
    const std::string contains = std::string(ns::ldp) + "contains";
    const std::string container = containerUrl.toStdString();
    ContainerList list;
    for (const rdf::Triple &triple : graph.triples()) {
        if (triple.pre.value() != contains || !triple.obj.isUriRef() ||
            graph.resolve(triple.sub).value() != container)
            continue;
        const rdf::URIRef resolved = graph.resolve(triple.obj.toUriRef());
        const std::string_view item = resolved.value();
        // Only direct children: one path segment under the container, a
        // folder with its "/".
        QString name;
        if (item.size() > container.size() && item.substr(0, container.size()) == container)
            name = QString::fromUtf8(item.substr(container.size()).data(),
                                     qsizetype(item.size() - container.size()));
        const bool folder = name.endsWith(QLatin1Char('/'));
        if (folder)
            name.chop(1);
        if (!isSafePodName(name)) {
            qCWarning(lcModels) << "ignored an item of the listing of" << containerUrl;
            continue;
        }
        (folder ? list.folders : list.files).append(name);
    }
    return list;
}

} // namespace models::detail
