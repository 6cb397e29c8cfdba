#pragma once

#include <chrono>
#include <functional>

// Wall-clock seconds one run takes.
inline double Seconds(const std::function<void()> &run)
{
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
