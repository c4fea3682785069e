#pragma once

// What the in-process benchmarks share: a series of times with its figures, and a host that
// answers every call (the app runs without one). Header-only.

#include <algorithm>
#include <chrono>
#include <span>
#include <string_view>
#include <vector>

#include "platform/HostBridge.h"

namespace tavlon_bench {

using Clock = std::chrono::steady_clock;

inline double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Times in milliseconds.
struct Series {
    std::vector<double> ms;
    void add(double v) { ms.push_back(v); }
    // The value below which the fraction p of them lie (0.5: the median).
    double percentile(double p) const {
        std::vector<double> s = ms;
        std::sort(s.begin(), s.end());
        return s.empty() ? 0 : s[std::min(s.size() - 1, static_cast<std::size_t>(p * s.size()))];
    }
    double median() const { return percentile(0.5); }
    double slowest() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
    std::size_t over(double limit) const {
        return static_cast<std::size_t>(
            std::count_if(ms.begin(), ms.end(), [limit](double v) { return v > limit; }));
    }
};

class NoHost final : public platform::HostBridge {
  public:
    platform::HostCallStatus callStatic(std::string_view, std::string_view, std::string_view,
                                        std::span<const platform::HostArg>) override {
        return platform::HostCallStatus::Ok;
    }
    void registerNative(std::string_view, NativeCallback) override {}
};

}  // namespace tavlon_bench
