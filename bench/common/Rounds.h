#pragma once
// Comparisons run round by round. In every round each side does its work once, in turn (ours,
// the reference, ours, the reference ...), so a slow spell of the machine, a warming cache or a
// neighbour's build falls on both sides alike instead of on whichever ran second. Every round's
// figure is kept; the report gives min, median and max of each side, the load average it ran under
// and the ratio of the medians.
//
//   kxbench::Rounds rounds("per lookup pass", "us", 1e6);
//   rounds.add("ours", kxbench::Timed(200, [&] { RunOurs(); }));
//   rounds.add("reference", kxbench::Timed(200, [&] { RunReference(); }));
//   rounds.run(9);
//   rounds.print();
//   rounds.printRatio("ours", "reference");

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace kxbench {

struct Spread {
    double min = 0;
    double median = 0;
    double max = 0;
};

inline Spread SpreadOf(std::vector<double> values) {
    Spread s;
    if (values.empty())
        return s;
    std::sort(values.begin(), values.end());
    s.min = values.front();
    s.max = values.back();
    const std::size_t n = values.size();
    s.median = n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return s;
}

// CPU time of this whole process (every thread, user and system), in seconds.
inline double ProcessCpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Keeps a result the compiler could otherwise find unused and drop with the work that made it.
template <class T>
inline void Keep(const T& value) {
    asm volatile("" : : "r,m"(value) : "memory");
}

// A round that times `steps` calls of `step` by the wall clock: seconds per step.
template <class F>
std::function<double()> Timed(int steps, F step) {
    return [steps, step]() mutable {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < steps; ++i)
            step();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
               steps;
    };
}

// How many calls of `step` take about `seconds` (at least one), from a few calls timed now.
template <class F>
int StepsFor(double seconds, F&& step) {
    int calls = 1;
    for (;;) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < calls; ++i)
            step();
        const double took =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (took >= seconds / 10 || calls >= (1 << 24))
            return std::max(1, static_cast<int>(calls * seconds / std::max(took, 1e-9)));
        calls *= 4;
    }
}

// A side's round that calls `once` `cycles` times and gives the wall seconds per call; a call
// that reports failure sets `failed`, which the caller checks after the rounds.
inline std::function<double()> TimedCycles(int cycles, bool& failed, bool (*once)()) {
    return [cycles, &failed, once] {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < cycles; ++i)
            failed |= !once();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
               cycles;
    };
}

class Rounds {
public:
    // Figures are seconds; they are printed multiplied by `scale` with `unit` after them.
    Rounds(std::string title, std::string unit, double scale)
        : title_(std::move(title)), unit_(std::move(unit)), scale_(scale) {}

    // A side: one call runs one round of its work and returns the round's figure.
    void add(std::string name, std::function<double()> round) {
        sides_.push_back({std::move(name), std::move(round), {}, {}});
    }

    // Also keeps the processor time of each timed round by `clock` (seconds; for example
    // ProcessCpuSeconds), for printProcessorTime: under load the real time of a side waits for
    // the scheduler, which its processor time leaves out.
    void keepProcessorTime(double (*clock)()) { clock_ = clock; }

    // `warmups` untimed rounds, then `rounds` timed ones, each side in the order added.
    void run(int rounds, int warmups = 1) {
        rounds_ = rounds;
        for (int r = 0; r < warmups; ++r) {
            for (Side& side : sides_)
                side.round();
        }
        for (int r = 0; r < rounds; ++r) {
            for (Side& side : sides_) {
                const double before = clock_ ? clock_() : 0;
                side.figures.push_back(side.round());
                if (clock_)
                    side.processor.push_back(clock_() - before);
            }
        }
    }

    Spread spread(const std::string& name) const { return SpreadOf(find(name).figures); }
    double median(const std::string& name) const { return spread(name).median; }
    const std::vector<double>& figures(const std::string& name) const { return find(name).figures; }

    void print() const {
        std::printf("%s: %d rounds, interleaved (", title_.c_str(), rounds_);
        for (std::size_t i = 0; i < sides_.size(); ++i)
            std::printf("%s%s", i ? ", " : "", sides_[i].name.c_str());
        std::printf(", ...)\n");
        std::size_t width = 0;
        for (const Side& side : sides_)
            width = std::max(width, side.name.size());
        for (const Side& side : sides_)
            PrintSpread(side.name, SpreadOf(side.figures), scale_, unit_, width);
        // The machine's load says how far the figures are to be trusted.
        double load[3] = {0, 0, 0};
        if (::getloadavg(load, 3) == 3)
            std::printf("  load average: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    }

    // "ratio of medians a/b: x"; returns x.
    double printRatio(const std::string& a, const std::string& b, const char* note = "") const {
        const double over = median(b);
        const double ratio = over > 0 ? median(a) / over : 0;
        std::printf("  ratio of medians %s/%s: %.3f%s%s\n", a.c_str(), b.c_str(), ratio,
                    *note ? " " : "", note);
        return ratio;
    }

    // The processor time kept per round (keepProcessorTime), as print() gives the figures, in
    // the same unit per round divided by `per` (the calls a round makes, when its figure is per
    // call), and the ratio of the medians a/b.
    void printProcessorTime(const std::string& a, const std::string& b, int per = 1) const {
        std::printf("processor time (the whole process) per %s:\n", per > 1 ? "call" : "round");
        std::size_t width = 0;
        for (const Side& side : sides_)
            width = std::max(width, side.name.size());
        for (const Side& side : sides_) {
            std::vector<double> perCall = side.processor;
            for (double& seconds : perCall)
                seconds /= per;
            PrintSpread(side.name, SpreadOf(perCall), scale_, unit_, width);
        }
        const double over = SpreadOf(find(b).processor).median;
        std::printf("  ratio of medians %s/%s: %.3f\n", a.c_str(), b.c_str(),
                    over > 0 ? SpreadOf(find(a).processor).median / over : 0);
    }

    static void PrintSpread(const std::string& name, const Spread& s, double scale,
                            const std::string& unit, std::size_t width = 0) {
        std::printf("  %-*s  min %10.3f %s  median %10.3f %s  max %10.3f %s\n",
                    static_cast<int>(width), name.c_str(), s.min * scale, unit.c_str(),
                    s.median * scale, unit.c_str(), s.max * scale, unit.c_str());
    }

private:
    struct Side {
        std::string name;
        std::function<double()> round;
        std::vector<double> figures;
        std::vector<double> processor;  // seconds per round, with keepProcessorTime
    };
    const Side& find(const std::string& name) const {
        for (const Side& side : sides_) {
            if (side.name == name)
                return side;
        }
        static const Side none{};
        return none;
    }

    std::string title_;
    std::string unit_;
    double scale_;
    double (*clock_)() = nullptr;
    int rounds_ = 0;
    std::vector<Side> sides_;
};

}  // namespace kxbench
