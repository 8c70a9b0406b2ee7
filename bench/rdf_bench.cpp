// rdf-bench [--size MB] [--runs N] [--file PATH]
//
// Generates (once) a Turtle document of about --size MB in the style of the app's
// files and reports, as medians of --runs runs: parsing it into a Graph (also with
// blank-node statements left out), serializing the graph, statements per second,
// and the peak memory of a process that reads and parses it; in the same run,
// turtle-check and serdi converting the same file to N-Triples, both whole
// processes, one after the other in alternating runs, so that both meet the
// same machine load. The time target compares those two processes.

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
#include <tuple>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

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

struct ProcessRun {
    double seconds = 0;
    double peakMb = 0;
    int status = -1;
};

// Runs the program with stdout to /dev/null; wall time and peak resident memory.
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
    run.peakMb = double(usage.ru_maxrss) / 1024.0;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

struct Summary {
    double seconds;
    double peakMb;
};

Summary measureProcess(const std::vector<std::string> &args, int runs) {
    std::vector<double> times, peaks;
    for (int i = 0; i < runs; ++i) {
        const ProcessRun run = runProcess(args);
        if (run.status != 0) {
            std::cerr << args[0] << " failed with status " << run.status << '\n';
            std::exit(1);
        }
        times.push_back(run.seconds);
        peaks.push_back(run.peakMb);
    }
    return {median(times), median(peaks)};
}

// Runs a and b in turns, a then b, runs times each.
std::pair<Summary, Summary> measureAlternating(const std::vector<std::string> &a,
                                               const std::vector<std::string> &b, int runs,
                                               double *medianRatio) {
    std::vector<double> aTimes, aPeaks, bTimes, bPeaks, ratios;
    for (int i = 0; i < runs; ++i) {
        const ProcessRun first = runProcess(a);
        const ProcessRun second = runProcess(b);
        for (const auto &[run, args] : {std::pair{first, a}, std::pair{second, b}}) {
            if (run.status != 0) {
                std::cerr << args[0] << " failed with status " << run.status << '\n';
                std::exit(1);
            }
        }
        aTimes.push_back(first.seconds);
        aPeaks.push_back(first.peakMb);
        bTimes.push_back(second.seconds);
        bPeaks.push_back(second.peakMb);
        ratios.push_back(first.seconds / second.seconds);
    }
    *medianRatio = median(ratios);
    return {{median(aTimes), median(aPeaks)}, {median(bTimes), median(bPeaks)}};
}

int childParse(const std::string &path, bool serialize) {
    std::string text = readFile(path);
    rdf::Graph graph;
    graph.parseTurtle(text);
    if (serialize) {
        std::string().swap(text);
        graph.serialize();
    }
    std::printf("%zu\n", graph.triples().size());
    std::fflush(stdout);
    _exit(0);
}

} // namespace

int main(int argc, char **argv) {
    std::size_t sizeMb = 50;
    int runs = 5;
    std::string path = "turtle-bench.ttl";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--child-parse" || arg == "--child-serialize") && i + 1 < argc)
            return childParse(argv[i + 1], arg == "--child-serialize");
        if (arg == "--size" && i + 1 < argc)
            sizeMb = std::size_t(std::atol(argv[++i]));
        else if (arg == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--file" && i + 1 < argc)
            path = argv[++i];
        else {
            std::cerr << "usage: rdf-bench [--size MB] [--runs N] [--file PATH]\n";
            return 2;
        }
    }

    // The file is made in a child process, and the programs are timed before this
    // process grows: a child's peak memory counts its parent's at the fork.
    std::error_code error;
    if (std::filesystem::file_size(path, error) < sizeMb * 1000000 || error) {
        if (const pid_t pid = fork(); pid == 0) {
            const std::string text = generateTurtle(sizeMb * 1000000);
            std::ofstream(path, std::ios::binary).write(text.data(), std::streamsize(text.size()));
            _exit(0);
        } else {
            waitpid(pid, nullptr, 0);
        }
    }
    const std::string self = "/proc/self/exe";
    const Summary parseProcess = measureProcess({self, "--child-parse", path}, runs);
    const Summary serializeProcess = measureProcess({self, "--child-serialize", path}, runs);
    const std::string serdiPath = PLOVAR_SERDI;
    Summary check{0, 0};
    Summary serdi{0, 0};
    double checkToSerdi = 0; // the median of each run's ratio
    if (serdiPath.empty()) {
        check = measureProcess({PLOVAR_TURTLE_CHECK, path}, runs);
    } else {
        std::tie(check, serdi) =
            measureAlternating({PLOVAR_TURTLE_CHECK, path},
                               {serdiPath, "-i", "turtle", "-o", "ntriples", path}, runs,
                               &checkToSerdi);
    }

    std::string text = readFile(path);
    const double fileMb = double(text.size()) / (1024.0 * 1024.0);
    std::vector<double> parseTimes;
    rdf::Graph graph;
    for (int i = 0; i < runs; ++i) {
        rdf::Graph fresh;
        const Clock::time_point start = Clock::now();
        fresh.parseTurtle(text);
        parseTimes.push_back(seconds(start, Clock::now()));
        graph = std::move(fresh);
    }
    const std::size_t statements = graph.triples().size();
    // The same text read with blank-node statements left out (it has none).
    std::vector<double> skippingTimes;
    for (int i = 0; i < runs; ++i) {
        rdf::Graph fresh;
        const Clock::time_point start = Clock::now();
        fresh.parseTurtle(text, {}, {.skipBlankNodeStatements = true});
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
    const double serialize = median(serializeTimes);
    std::printf("file                 %s, %.1f MiB, %zu statements\n", path.c_str(), fileMb,
                statements);
    std::printf("runs                 %d (medians)\n", runs);
    std::printf("parse into Graph     %.3f s   %.2f M statements/s   %.1f MiB/s\n", parse,
                double(statements) / parse / 1e6, fileMb / parse);
    std::printf("parse, skip blanks   %.3f s   %.2f M statements/s\n", median(skippingTimes),
                double(statements) / median(skippingTimes) / 1e6);
    std::printf("serialize            %.3f s   %.2f M statements/s   (%.1f MiB of Turtle)\n",
                serialize, double(statements) / serialize / 1e6, outputMb);
    std::printf("process: read+parse  %.3f s   peak %.1f MiB (%.2fx the file)\n",
                parseProcess.seconds, parseProcess.peakMb, parseProcess.peakMb / fileMb);
    std::printf("process: +serialize  %.3f s   peak %.1f MiB (%.2fx the file)\n",
                serializeProcess.seconds, serializeProcess.peakMb,
                serializeProcess.peakMb / fileMb);
    std::printf("turtle-check > nt    %.3f s   peak %.1f MiB\n", check.seconds, check.peakMb);
    if (serdiPath.empty()) {
        std::printf("serdi                not found\n");
        return 0;
    }
    std::printf("serdi > nt           %.3f s   peak %.1f MiB\n", serdi.seconds, serdi.peakMb);
    std::printf("  (the two in alternating runs; turtle-check / serdi per run, median %.2fx)\n",
                checkToSerdi);
    const bool timeMet = check.seconds <= 2 * serdi.seconds;
    const bool memoryMet = parseProcess.peakMb < 4 * fileMb;
    std::printf("target turtle-check <= 2x serdi: %.2fx  %s\n", check.seconds / serdi.seconds,
                timeMet ? "met" : "MISSED");
    std::printf("target peak < 4x file size:     %.2fx  %s\n", parseProcess.peakMb / fileMb,
                memoryMet ? "met" : "MISSED");
    return timeMet && memoryMet ? 0 : 1;
}
