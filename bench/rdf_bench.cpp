// rdf-bench [--kind app|log|iri|mixed|tagged]... [--size MB] [--runs N] [--file PATH]
//
// For each kind of Turtle document (all four unless --kind names some; --file
// measures that file instead): generates (once) a document of about --size MB
// (turtle-bench-KIND.ttl) and reports, as medians of --runs runs, turtle-check
// and serdi converting it to N-Triples, both whole processes given the same
// base address, one after the other in alternating runs, so that both meet the
// same machine load; the peak memory of a process that reads and parses it;
// then parsing it into a Graph (also with blank-node statements left out),
// serializing the graph and statements per second. The machine's load average
// is printed with each kind's figures. The targets compare turtle-check with
// serdi and the peak memory with the file's size.

#include "turtle_generator.h"

#include "rdf_graph/rdf_graph.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The time target: turtle-check at most this many times serdi's time.
constexpr double timeTarget = 1.5;
// The memory target: a peak of at most this many times the file's size.
constexpr double memoryTarget = 2.5;

// The address the documents are read as, which their relative IRIs resolve against.
const std::string documentBase = "https://pod.example.org/ava/solid-health/logs/bench.ttl";

double seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string readFile(const std::string &path) {
    std::ifstream file(path, std::ios::binary);
    std::string text;
    if (!file)
        return text;
    file.seekg(0, std::ios::end);
    text.resize(std::size_t(file.tellg()));
    file.seekg(0, std::ios::beg);
    file.read(text.data(), std::streamsize(text.size()));
    return text;
}

std::string loadAverage() {
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) != 3)
        return "unknown";
    char text[64];
    std::snprintf(text, sizeof text, "%.1f %.1f %.1f", load[0], load[1], load[2]);
    return text;
}

struct ProcessRun {
    double seconds = 0;
    double cpuSeconds = 0; // user and system
    double peakMb = 0;
    int status = -1;
};

double cpuSeconds(const rusage &usage) {
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs the program with stdout to /dev/null; wall time, CPU time and peak resident memory.
ProcessRun runProcess(const std::vector<std::string> &args) {
    std::vector<char *> argv;
    for (const std::string &arg : args)
        argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);

    const Clock::time_point start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        execv(argv[0], argv.data());
        _exit(127);
    }
    ProcessRun run;
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.seconds = seconds(start, Clock::now());
    run.cpuSeconds = cpuSeconds(usage);
    run.peakMb = double(usage.ru_maxrss) / 1024.0;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (run.status != 0) {
        std::cerr << args[0] << " failed with status " << run.status << '\n';
        std::exit(1);
    }
    return run;
}

struct Summary {
    double seconds = 0;
    double cpuSeconds = 0;
    double peakMb = 0;
};

Summary summaryOf(const std::vector<ProcessRun> &runs) {
    std::vector<double> times, cpu, peaks;
    for (const ProcessRun &run : runs) {
        times.push_back(run.seconds);
        cpu.push_back(run.cpuSeconds);
        peaks.push_back(run.peakMb);
    }
    return {median(times), median(cpu), median(peaks)};
}

Summary measureProcess(const std::vector<std::string> &args, int runs) {
    std::vector<ProcessRun> all;
    for (int i = 0; i < runs; ++i)
        all.push_back(runProcess(args));
    return summaryOf(all);
}

struct Comparison {
    Summary a, b;
    double medianRatio = 0;    // the median of each run's wall-time ratio a / b
    double medianCpuRatio = 0; // the same of CPU times
};

// Runs a and b in turns, a then b, runs times each.
Comparison measureAlternating(const std::vector<std::string> &a,
                              const std::vector<std::string> &b, int runs) {
    std::vector<ProcessRun> aRuns, bRuns;
    std::vector<double> ratios, cpuRatios;
    for (int i = 0; i < runs; ++i) {
        aRuns.push_back(runProcess(a));
        bRuns.push_back(runProcess(b));
        ratios.push_back(aRuns.back().seconds / bRuns.back().seconds);
        cpuRatios.push_back(aRuns.back().cpuSeconds / std::max(bRuns.back().cpuSeconds, 1e-3));
    }
    return {summaryOf(aRuns), summaryOf(bRuns), median(ratios), median(cpuRatios)};
}

int childParse(const std::string &path, bool serialize) {
    std::string text = readFile(path);
    rdf::Graph graph;
    graph.parseTurtle(text, documentBase);
    if (serialize) {
        std::string().swap(text);
        graph.serialize();
    }
    std::printf("%zu\n", graph.triples().size());
    std::fflush(stdout);
    _exit(0);
}

struct Document {
    Document(std::string name, std::string path)
        : name(std::move(name))
        , path(std::move(path)) {}

    std::string name; // the kind's name, or "file"
    std::string path;
    double fileMb = 0;
    Comparison conversion;
    bool withSerdi = false;
    Summary parseProcess, serializeProcess;
    std::string loadBefore, loadAfter;
};

// The processes' figures, measured while this process is still small: a child's
// peak memory counts its parent's at the fork.
void measureProcesses(Document &doc, int runs) {
    doc.loadBefore = loadAverage();
    doc.fileMb = double(std::filesystem::file_size(doc.path)) / (1024.0 * 1024.0);
    const std::string self = "/proc/self/exe";
    doc.parseProcess = measureProcess({self, "--child-parse", doc.path}, runs);
    doc.serializeProcess = measureProcess({self, "--child-serialize", doc.path}, runs);
    const std::string serdiPath = PLOVAR_SERDI;
    const std::vector<std::string> check = {PLOVAR_TURTLE_CHECK, doc.path, documentBase};
    doc.withSerdi = !serdiPath.empty();
    if (doc.withSerdi)
        doc.conversion = measureAlternating(
            check, {serdiPath, "-i", "turtle", "-o", "ntriples", doc.path, documentBase}, runs);
    else
        doc.conversion.a = measureProcess(check, runs);
    doc.loadAfter = loadAverage();
}

// Prints the in-process figures and the targets; true when both are met.
bool report(const Document &doc, int runs) {
    const std::string text = readFile(doc.path);
    std::vector<double> parseTimes;
    rdf::Graph graph;
    for (int i = 0; i < runs; ++i) {
        rdf::Graph fresh;
        const Clock::time_point start = Clock::now();
        fresh.parseTurtle(text, documentBase);
        parseTimes.push_back(seconds(start, Clock::now()));
        graph = std::move(fresh);
    }
    const std::size_t statements = graph.triples().size();
    // The same text read with blank-node statements left out (it has none).
    std::vector<double> skippingTimes;
    for (int i = 0; i < runs; ++i) {
        rdf::Graph fresh;
        const Clock::time_point start = Clock::now();
        fresh.parseTurtle(text, documentBase, {.skipBlankNodeStatements = true});
        skippingTimes.push_back(seconds(start, Clock::now()));
    }
    std::vector<double> serializeTimes;
    for (int i = 0; i < runs; ++i) {
        const Clock::time_point start = Clock::now();
        graph.serialize();
        serializeTimes.push_back(seconds(start, Clock::now()));
    }
    const double outputMb = double(graph.serializedText().size()) / (1024.0 * 1024.0);
    const double parse = median(parseTimes);
    const double skipping = median(skippingTimes);
    const double serialize = median(serializeTimes);
    const Summary &check = doc.conversion.a;
    const Summary &serdi = doc.conversion.b;

    std::printf("\n== %s: %s, %.1f MiB, %zu statements (medians of %d runs)\n", doc.name.c_str(),
                doc.path.c_str(), doc.fileMb, statements, runs);
    std::printf("load average         %s before, %s after the processes\n",
                doc.loadBefore.c_str(), doc.loadAfter.c_str());
    std::printf("parse into Graph     %.3f s   %.2f M statements/s   %.1f MiB/s\n", parse,
                double(statements) / parse / 1e6, doc.fileMb / parse);
    std::printf("parse, skip blanks   %.3f s   %.2f M statements/s\n", skipping,
                double(statements) / skipping / 1e6);
    std::printf("serialize            %.3f s   %.2f M statements/s   (%.1f MiB of Turtle)\n",
                serialize, double(statements) / serialize / 1e6, outputMb);
    std::printf("process: read+parse  %.3f s   peak %.1f MiB (%.2fx the file)\n",
                doc.parseProcess.seconds, doc.parseProcess.peakMb,
                doc.parseProcess.peakMb / doc.fileMb);
    std::printf("process: +serialize  %.3f s   peak %.1f MiB (%.2fx the file)\n",
                doc.serializeProcess.seconds, doc.serializeProcess.peakMb,
                doc.serializeProcess.peakMb / doc.fileMb);
    std::printf("turtle-check > nt    %.3f s   CPU %.3f s   peak %.1f MiB (%.2fx the file)\n",
                check.seconds, check.cpuSeconds, check.peakMb, check.peakMb / doc.fileMb);
    const double peak = std::max(doc.parseProcess.peakMb, check.peakMb) / doc.fileMb;
    const bool memoryMet = peak <= memoryTarget;
    bool timeMet = true;
    if (doc.withSerdi) {
        std::printf("serdi > nt           %.3f s   CPU %.3f s   peak %.1f MiB\n", serdi.seconds,
                    serdi.cpuSeconds, serdi.peakMb);
        std::printf("  turtle-check / serdi in alternating runs: median of the runs' ratios "
                    "%.2fx (CPU %.2fx), ratio of the medians %.2fx\n",
                    doc.conversion.medianRatio, doc.conversion.medianCpuRatio,
                    check.seconds / serdi.seconds);
        timeMet = doc.conversion.medianRatio <= timeTarget;
        std::printf("target turtle-check <= %.1fx serdi: %.2fx  %s\n", timeTarget,
                    doc.conversion.medianRatio, timeMet ? "met" : "MISSED");
    } else {
        std::printf("serdi                not found\n");
    }
    std::printf("target peak <= %.1fx file size: %.2fx  %s\n", memoryTarget, peak,
                memoryMet ? "met" : "MISSED");
    std::fflush(stdout);
    return timeMet && memoryMet;
}

} // namespace

int main(int argc, char **argv) {
    std::size_t sizeMb = 50;
    int runs = 5;
    std::string file;
    std::vector<TurtleKind> kinds;
    const TurtleKind allKinds[] = {TurtleKind::App, TurtleKind::Mixed, TurtleKind::Log,
                                   TurtleKind::FullIri, TurtleKind::Tagged};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--child-parse" || arg == "--child-serialize") && i + 1 < argc)
            return childParse(argv[i + 1], arg == "--child-serialize");
        bool known = i + 1 < argc;
        if (known && arg == "--size") {
            sizeMb = std::size_t(std::atol(argv[++i]));
        } else if (known && arg == "--runs") {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (known && arg == "--file") {
            file = argv[++i];
        } else if (known && arg == "--kind") {
            const std::string name = argv[++i];
            const auto kind = std::find_if(std::begin(allKinds), std::end(allKinds),
                                           [&](TurtleKind k) { return kindName(k) == name; });
            known = kind != std::end(allKinds);
            if (known)
                kinds.push_back(*kind);
        } else {
            known = false;
        }
        if (!known) {
            std::cerr << "usage: rdf-bench [--kind app|log|iri|mixed|tagged]... [--size MB] [--runs N] "
                         "[--file PATH]\n";
            return 2;
        }
    }

    std::vector<Document> docs;
    if (!file.empty()) {
        docs.emplace_back("file", file);
    } else {
        if (kinds.empty())
            kinds.assign(std::begin(allKinds), std::end(allKinds));
        for (TurtleKind kind : kinds) {
            Document doc(std::string(kindName(kind)),
                         "turtle-bench-" + std::string(kindName(kind)) + ".ttl");
            // Made in a child process, so that this one stays small.
            std::error_code error;
            if (std::filesystem::file_size(doc.path, error) < sizeMb * 1000000 || error) {
                if (const pid_t pid = fork(); pid == 0) {
                    const std::string text = generateTurtle(kind, sizeMb * 1000000);
                    std::ofstream(doc.path, std::ios::binary)
                        .write(text.data(), std::streamsize(text.size()));
                    _exit(0);
                } else {
                    waitpid(pid, nullptr, 0);
                }
            }
            docs.push_back(std::move(doc));
        }
    }
    for (Document &doc : docs)
        measureProcesses(doc, runs);
    bool met = true;
    for (const Document &doc : docs)
        met = report(doc, runs) && met;
    return met ? 0 : 1;
}
