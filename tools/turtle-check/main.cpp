// turtle-check FILE [BASE]
//
// Parses FILE ("-" for standard input) into a graph and prints its triples as
// N-Triples, relative IRIs resolved against BASE when one is given. On a parse
// error prints FILE:LINE:COLUMN: message and exits with status 1.

#include "rdf_graph/rdf_graph.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

bool readAll(const std::string &path, std::string &text) {
    if (path == "-") {
        std::ostringstream buffer;
        buffer << std::cin.rdbuf();
        text = buffer.str();
        return !std::cin.bad();
    }
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    file.seekg(0, std::ios::end);
    text.resize(std::size_t(file.tellg()));
    file.seekg(0, std::ios::beg);
    file.read(text.data(), std::streamsize(text.size()));
    return bool(file);
}

void appendIri(std::string &out, const rdf::Graph &graph, const rdf::URIRef &iri) {
    out.push_back('<');
    out.append(rdf::checkedIri(graph.resolve(iri).value()));
    out.push_back('>');
}

void appendObject(std::string &out, const rdf::Graph &graph, const rdf::Term &term) {
    if (term.isUriRef()) {
        appendIri(out, graph, term.toUriRef());
        return;
    }
    const rdf::Literal literal = term.toLiteral();
    out.push_back('"');
    out.append(rdf::escapeString(literal.value()));
    out.push_back('"');
    if (const auto lang = literal.lang()) {
        out.push_back('@');
        out.append(*lang);
    } else if (const auto type = literal.datatype(); type && *type != rdf::XSD::string()) {
        out.append("^^");
        appendIri(out, graph, *type);
    }
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 2 || argc > 3) {
        std::cerr << "usage: turtle-check FILE [BASE]\n";
        return 2;
    }
    const std::string path = argv[1];
    std::string text;
    if (!readAll(path, text)) {
        std::cerr << path << ": cannot read the file\n";
        return 2;
    }

    rdf::Graph graph;
    try {
        graph.parseTurtle(text, argc == 3 ? argv[2] : "");
    } catch (const rdf::ParseError &e) {
        std::cerr << path << ':' << e.line() << ':' << e.column() << ": " << e.message() << '\n';
        return 1;
    }
    std::string().swap(text);

    std::string out;
    out.reserve(1 << 20);
    for (const rdf::Triple &triple : graph.triples()) {
        appendIri(out, graph, triple.sub);
        out.push_back(' ');
        appendIri(out, graph, triple.pre);
        out.push_back(' ');
        appendObject(out, graph, triple.obj);
        out.append(" .\n");
        if (out.size() >= (1 << 20)) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 2;
}
