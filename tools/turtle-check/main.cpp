// turtle-check FILE [BASE]
//
// Parses FILE ("-" for standard input) into a graph and prints its triples as
// N-Triples, relative IRIs resolved against BASE when one is given. On a parse
// error prints FILE:LINE:COLUMN: message and exits with status 1.

#include "rdf_graph/rdf_graph.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

// The text of a file: mapped into memory when it is a regular file, else read.
class Input {
public:
    Input() = default;
    Input(const Input &) = delete;
    Input &operator=(const Input &) = delete;
    ~Input() { unmap(); }

    bool open(const std::string &path) {
        if (path == "-")
            return readStream(std::cin);
        const int fd = ::open(path.c_str(), O_RDONLY);
        if (fd < 0)
            return false;
        struct stat info {};
        if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
            ::close(fd);
            return false;
        }
        bool done = false;
        if (S_ISREG(info.st_mode) && info.st_size > 0) {
            // Read ahead in one go rather than a page fault at a time.
            void *mapped = mmap(nullptr, std::size_t(info.st_size), PROT_READ,
                                MAP_PRIVATE | MAP_POPULATE, fd, 0);
            if (mapped != MAP_FAILED) {
                mapped_ = mapped;
                text_ = {static_cast<const char *>(mapped), std::size_t(info.st_size)};
                done = true;
            }
        }
        ::close(fd);
        if (done)
            return true;
        std::ifstream file(path, std::ios::binary);
        return file && readStream(file);
    }

    std::string_view text() const { return text_; }

    // Gives the text's memory back.
    void release() {
        unmap();
        std::string().swap(buffer_);
        text_ = {};
    }

private:
    bool readStream(std::istream &in) {
        std::ostringstream buffer;
        buffer << in.rdbuf();
        buffer_ = std::move(buffer).str();
        text_ = buffer_;
        return !in.bad();
    }
    void unmap() {
        if (mapped_)
            munmap(mapped_, text_.size());
        mapped_ = nullptr;
    }

    void *mapped_ = nullptr;
    std::string buffer_;
    std::string_view text_;
};

// Writes IRIs resolved against the base given on the command line.
class Writer {
public:
    explicit Writer(const rdf::Graph &graph)
        : base_(graph.base()) {
        out_.reserve(bufferSize + 4096);
    }

    void triple(const rdf::Triple &triple) {
        iri(triple.sub);
        out_.push_back(' ');
        iri(triple.pre);
        out_.push_back(' ');
        object(triple.obj);
        out_.append(" .\n");
        if (out_.size() >= bufferSize)
            flush();
    }

    bool flush() {
        const bool written = std::fwrite(out_.data(), 1, out_.size(), stdout) == out_.size();
        out_.clear();
        return written;
    }

private:
    static constexpr std::size_t bufferSize = 1 << 20;

    void iri(const rdf::Term &iri) {
        const std::string_view value = iri.value();
        out_.push_back('<');
        if (base_.empty() || !rdf::isRelativeIri(value)) {
            rdf::appendCheckedIri(out_, value);
        } else {
            // A subject stands in several triples in a row: resolved once.
            if (value.data() != lastRelative_.data() || value.size() != lastRelative_.size()) {
                lastRelative_ = value;
                lastResolved_ = rdf::resolveIri(base_, value);
            }
            rdf::appendCheckedIri(out_, lastResolved_);
        }
        out_.push_back('>');
    }

    void object(const rdf::Term &term) {
        if (term.isUriRef()) {
            iri(term);
            return;
        }
        const rdf::Literal literal = term.toLiteral();
        out_.push_back('"');
        rdf::appendEscapedString(out_, literal.value());
        out_.push_back('"');
        if (const auto lang = literal.lang()) {
            out_.push_back('@');
            out_.append(*lang);
        } else if (const auto type = literal.datatype(); type && *type != rdf::XSD::string()) {
            out_.append("^^");
            iri(*type);
        }
    }

    std::string_view base_;
    std::string out_;
    std::string_view lastRelative_; // the text of a term the graph holds
    std::string lastResolved_;
};

} // namespace

int main(int argc, char **argv) {
    if (argc < 2 || argc > 3) {
        std::cerr << "usage: turtle-check FILE [BASE]\n";
        return 2;
    }
    const std::string path = argv[1];
    Input input;
    if (!input.open(path)) {
        std::cerr << path << ": cannot read the file\n";
        return 2;
    }

    rdf::Graph graph;
    try {
        graph.parseTurtle(input.text(), argc == 3 ? argv[2] : "");
    } catch (const rdf::ParseError &e) {
        std::cerr << path << ':' << e.line() << ':' << e.column() << ": " << e.message() << '\n';
        return 1;
    }
    input.release();

    Writer writer(graph);
    for (const rdf::Triple &triple : graph.triples())
        writer.triple(triple);
    const bool written = writer.flush();
    return written && std::fflush(stdout) == 0 ? 0 : 2;
}
