#pragma once
// The demo generator's own random numbers (SplitMix64), so that a seed gives
// the same database with every compiler and standard library.
#include <cmath>
#include <cstdint>
#include <vector>

namespace hostdb::demo {

class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull) {}

    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // In [0, 1).
    double unit() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
    // In [0, n).
    std::uint64_t below(std::uint64_t n) { return n == 0 ? 0 : next() % n; }
    // In [lo, hi].
    int between(int lo, int hi) { return lo + static_cast<int>(below(static_cast<std::uint64_t>(hi - lo + 1))); }
    double real(double lo, double hi) { return lo + (hi - lo) * unit(); }
    bool chance(double p) { return unit() < p; }
    // An independent stream for one part of the data, so that adding rows to
    // one part leaves the others as they were.
    Random fork(std::uint64_t salt) { return Random(next() ^ (salt * 0xD1B54A32D192ED03ull)); }

private:
    std::uint64_t state_;
};

// Picks indexes with given weights (cumulative table, binary search).
class WeightedPick {
public:
    explicit WeightedPick(const std::vector<double>& weights) {
        cumulative_.reserve(weights.size());
        double sum = 0;
        for (double w : weights)
            cumulative_.push_back(sum += w);
    }
    size_t pick(Random& random) const {
        const double target = random.unit() * cumulative_.back();
        size_t lo = 0, hi = cumulative_.size() - 1;
        while (lo < hi) {
            const size_t mid = (lo + hi) / 2;
            if (cumulative_[mid] > target)
                hi = mid;
            else
                lo = mid + 1;
        }
        return lo;
    }

private:
    std::vector<double> cumulative_;
};

// Money and quantities as the host keeps them.
inline double round2(double v) { return std::round(v * 100.0) / 100.0; }
inline double round3(double v) { return std::round(v * 1000.0) / 1000.0; }
inline double round4(double v) { return std::round(v * 10000.0) / 10000.0; }

}  // namespace hostdb::demo
