#pragma once
// Google Benchmark functions run as the sides of interleaved rounds (see Rounds.h): each round
// runs one registered benchmark once through a filter matching its name alone, quietly, and its
// figure is the real time per iteration (the manual time for benchmarks that set their own).
// Register the benchmarks without repetitions: the rounds repeat them.
//
//   kxbench::Rounds rounds("time per pass", "us", 1e6);
//   rounds.add("ours", kxbench::Gbench("BM_Ours"));
//   rounds.add("reference", kxbench::Gbench("BM_Reference"));
//   rounds.run(7);

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace kxbench {

// Keeps the runs of one benchmark instead of printing them.
class QuietReporter : public benchmark::BenchmarkReporter {
public:
    bool ReportContext(const Context&) override { return true; }
    void ReportRuns(const std::vector<Run>& reported) override {
        runs.insert(runs.end(), reported.begin(), reported.end());
    }
    std::vector<Run> runs;
};

// A round of the benchmark registered as `name` (with "/<args>" for one that takes arguments;
// a name that is the start of another's, as "BM_A" of "BM_A/1", runs both):
// seconds per iteration. When `cpu` is given, the round's CPU seconds per iteration (the whole
// process's) are added to it. A benchmark that fails ends the program with its message.
inline std::function<double()> Gbench(const std::string& name, std::vector<double>* cpu = nullptr) {
    return [name, cpu] {
        QuietReporter reporter;
        std::string pattern;
        for (char c : name) {
            if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos)
                pattern += '\\';
            pattern += c;
        }
        // The name the filter sees carries the settings after it ("/min_time:0.200", ...).
        benchmark::RunSpecifiedBenchmarks(&reporter, "^" + pattern + "(/|$)");
        for (const auto& run : reporter.runs) {
            if (run.error_occurred) {
                std::fprintf(stderr, "%s: %s\n", name.c_str(), run.error_message.c_str());
                std::exit(1);
            }
            if (run.run_type == benchmark::BenchmarkReporter::Run::RT_Iteration &&
                run.iterations > 0) {
                if (cpu != nullptr)
                    cpu->push_back(run.cpu_accumulated_time / static_cast<double>(run.iterations));
                return run.real_accumulated_time / static_cast<double>(run.iterations);
            }
        }
        std::fprintf(stderr, "%s: no such benchmark\n", name.c_str());
        std::exit(1);
    };
}

}  // namespace kxbench
