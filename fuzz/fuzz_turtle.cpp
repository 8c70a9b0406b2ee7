// Feeds arbitrary bytes to Graph::parseTurtle. A text that parses is queried,
// written with serialize() and read back, which must give the same triples.

#include "rdf_graph/rdf_graph.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::vector<std::string> tripleTexts(const rdf::Graph &graph) {
    std::vector<std::string> texts;
    for (const rdf::Triple &triple : graph.triples())
        texts.push_back(triple.toString());
    std::sort(texts.begin(), texts.end());
    return texts;
}

// A written @base turns relative IRIs into absolute ones on reading, and an OWL
// datatype with an empty value is written as a name: such graphs read back otherwise.
bool readsBackExactly(const rdf::Graph &graph) {
    for (const auto &[key, iri] : graph.ctx()) {
        if (key == "BASE")
            return false;
    }
    for (const rdf::Triple &triple : graph.triples()) {
        if (!triple.obj.isLiteral())
            continue;
        const auto type = triple.obj.toLiteral().datatype();
        if (type && type->value().starts_with(rdf::OWL::owl()))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    rdf::Graph graph;
    try {
        graph.parseTurtle(text, "http://example.org/dir/doc.ttl");
    } catch (const rdf::ParseError &) {
        if (!graph.triples().empty() || !graph.ctx().empty())
            __builtin_trap(); // a failed parse must leave the graph unchanged
        return 0;
    }

    for (const rdf::Triple &triple : graph.triples())
        (void)graph.resolve(triple.sub);
    if (!graph.triples().empty()) {
        const rdf::Triple &first = graph.triples().front();
        (void)graph.resolvedObjects(first.sub, first.pre);
        (void)graph.objects(first.sub, first.pre);
    }
    (void)graph.groups();

    try {
        graph.serialize();
    } catch (const rdf::Error &) {
        return 0; // a literal without a Turtle form
    }
    rdf::Graph reread;
    reread.parseTurtle(graph.serializedText()); // throws, and so fails, on unreadable output
    if (reread.triples().size() > graph.triples().size())
        __builtin_trap();
    if (readsBackExactly(graph) && tripleTexts(reread) != tripleTexts(graph))
        __builtin_trap();
    return 0;
}
