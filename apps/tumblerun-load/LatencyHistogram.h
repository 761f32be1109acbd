#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Delivery times in 10 µs buckets up to 2 s (the last bucket holds everything slower).
class LatencyHistogram {
public:
    void Add(double seconds) {
        double bucket = seconds / kBucketSeconds;
        size_t i = bucket <= 0 ? 0 : bucket >= kBuckets - 1 ? kBuckets - 1 : static_cast<size_t>(bucket);
        ++_counts[i];
        ++_total;
    }
    void Merge(const LatencyHistogram& other) {
        for (size_t i = 0; i < kBuckets; ++i) _counts[i] += other._counts[i];
        _total += other._total;
    }
    uint64_t count() const { return _total; }
    // The time below which the share q of the deliveries fell (the bucket's upper edge).
    double Quantile(double q) const {
        if (_total == 0) return 0;
        const auto wanted = static_cast<uint64_t>(q * static_cast<double>(_total - 1)) + 1;
        uint64_t seen = 0;
        for (size_t i = 0; i < kBuckets; ++i) {
            seen += _counts[i];
            if (seen >= wanted) return static_cast<double>(i + 1) * kBucketSeconds;
        }
        return kBuckets * kBucketSeconds;
    }

private:
    static constexpr double kBucketSeconds = 10e-6;
    static constexpr size_t kBuckets = 200000;
    std::array<uint64_t, kBuckets> _counts{};
    uint64_t _total = 0;
};
