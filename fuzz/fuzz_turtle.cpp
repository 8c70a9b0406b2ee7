// Feeds arbitrary bytes to Graph::parseTurtle, once refusing blank nodes and
// collections and once leaving out their statements. The two must agree on every
// text without blank nodes and collections. A text that parses is queried, written with serialize()
// and read back, which must give the same triples.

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

// Queries the graph, writes it and reads it back.
void checkParsed(rdf::Graph &graph) {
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
        return; // a literal without a Turtle form
    }
    rdf::Graph reread;
    reread.parseTurtle(graph.serializedText()); // throws, and so fails, on unreadable output
    if (reread.triples().size() > graph.triples().size())
        __builtin_trap();
    if (readsBackExactly(graph) && tripleTexts(reread) != tripleTexts(graph))
        __builtin_trap();
}

struct Outcome {
    bool parsed = false;
    std::string error; // the ParseError's what(): position and message
};

Outcome parse(rdf::Graph &graph, std::string_view text, rdf::ParseOptions options) {
    try {
        graph.parseTurtle(text, "http://example.org/dir/doc.ttl", options);
    } catch (const rdf::ParseError &e) {
        if (!graph.triples().empty() || !graph.ctx().empty())
            __builtin_trap(); // a failed parse must leave the graph unchanged
        return {false, e.what()};
    }
    checkParsed(graph);
    return {true, {}};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    rdf::Graph refusing;
    const Outcome refused = parse(refusing, text, {});
    rdf::Graph skipping;
    const Outcome skipped = parse(skipping, text, {.skipBlankNodeStatements = true});
    // Up to the first blank node or collection both read alike: the same triples,
    // or the same error.
    if (refused.parsed) {
        if (!skipped.parsed || tripleTexts(skipping) != tripleTexts(refusing) ||
            skipping.ctx() != refusing.ctx())
            __builtin_trap();
    } else if (!refused.error.ends_with("blank nodes are not supported") &&
               !refused.error.ends_with("collections are not supported") &&
               skipped.error != refused.error) {
        __builtin_trap();
    }
    return 0;
}
