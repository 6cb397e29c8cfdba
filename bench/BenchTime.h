#pragma once

// Side-by-side timing for the benches: ours and its anchor alternate in one process, one
// warm-up pair first, and each pair gives one ratio; the median and range of the ratios are
// reported in the line format scripts/bench.sh collects into its table:
//   BENCH<TAB>name<TAB>median<TAB>low<TAB>high<TAB>unit<TAB>goal<TAB>met|not met

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <malloc.h>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// Wall-clock seconds one run takes.
inline double Seconds(const std::function<void()> &run)
{
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Spread
{
    double Median = 0;
    double Low = 0;
    double High = 0;
};

inline Spread SpreadOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {median, values.front(), values.back()};
}

// Ratios ours / anchor of `samples` alternated pairs.
inline Spread SideBySide(const std::function<void()> &ours, const std::function<void()> &anchor, int samples = 5)
{
    ours();
    anchor();
    std::vector<double> ratios;
    for (int i = 0; i < samples; ++i) {
        // Alternate which side runs first, so neither always finds the caches warm.
        double a = 0, b = 0;
        if (i % 2) {
            b = Seconds(anchor);
            a = Seconds(ours);
        } else {
            a = Seconds(ours);
            b = Seconds(anchor);
        }
        ratios.push_back(a / b);
    }
    return SpreadOf(ratios);
}

// How a run's time per row grows from `small` to `large` rows: each pair gives
// (time(large) / large) / (time(small) / small); 1 is linear.
inline Spread Scaling(const std::function<void(int)> &run, int small, int large, int samples = 5)
{
    run(small);
    run(large);
    std::vector<double> ratios;
    for (int i = 0; i < samples; ++i) {
        const double a = Seconds([&] { run(small); }) / small;
        const double b = Seconds([&] { run(large); }) / large;
        ratios.push_back(b / a);
    }
    return SpreadOf(ratios);
}

// goal: the largest value that meets it (every goal here is "at most").
inline void Report(const std::string &name, const Spread &s, const char *unit, double goal)
{
    std::printf("BENCH\t%s\t%.3g\t%.3g\t%.3g\t%s\t<= %.3g\t%s\n", name.c_str(), s.Median, s.Low, s.High, unit, goal,
                s.Median <= goal ? "met" : "not met");
    std::fflush(stdout);
}

// A field of /proc/self/status in kB ("VmRSS:", "VmHWM:"), -1 when missing.
inline long StatusKb(const char *key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::atol(line.c_str() + std::strlen(key));
    return -1;
}

// How far the resident size peaks above where it stands before the run, in kB: freed heap
// is returned first and the peak reset just before the run.
inline long PeakGrowthKb(const std::function<void()> &run)
{
    malloc_trim(0);
    const long before = StatusKb("VmRSS:");
    std::ofstream("/proc/self/clear_refs") << "5";
    run();
    return StatusKb("VmHWM:") - before;
}

inline int BenchRows(int argc, char **argv, int fallback = 1000000)
{
    return argc > 1 ? std::max(1, std::atoi(argv[1])) : fallback;
}
