#pragma once

// Helpers shared by the RDF tests: byte arrays as the library's UTF-8 texts.

#include "rdf_graph/rdf_graph.h"

#include <QByteArray>
#include <QString>
#include <QTest>

#include <string>
#include <string_view>

inline std::string_view view(const QByteArray &bytes) {
    return std::string_view(bytes.constData(), std::size_t(bytes.size()));
}

inline QByteArray bytes(std::string_view text) {
    return QByteArray(text.data(), qsizetype(text.size()));
}

namespace QTest {
template<>
inline char *toString(const std::string &text) {
    return qstrdup(text.c_str());
}
} // namespace QTest

// The message of the ParseError that parsing text raises, or "" when it parses.
struct ParseOutcome {
    QByteArray message;
    int line = 0;
    int column = 0;
};

inline ParseOutcome parseOutcome(rdf::Graph &graph, std::string_view text,
                                 std::string_view base = {}) {
    try {
        graph.parseTurtle(text, base);
    } catch (const rdf::ParseError &e) {
        return {bytes(e.message()), int(e.line()), int(e.column())};
    }
    return {};
}
