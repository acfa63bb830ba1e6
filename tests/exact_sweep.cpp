// Every input the window can deliver, through the exact integer path and the x87
// reference: all crystals 0..999999999 with each of the eleven bauds and both
// BRGH values, about 2.2·10^10 calculations. Compares every field bit for bit and
// the fixed-point number each figure prints as. Minutes on several cores; run it
// with tests/exact_sweep.sh, not in CI.
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <thread>
#include <vector>

#include "calc/report.h"
#include "x87_reference.h"

#ifndef VANTOREL_X87_REFERENCE
int main() {
    std::fprintf(stderr, "exact_sweep needs x87 long double as its reference\n");
    return 2;
}
#else

namespace {

constexpr std::array<int32_t, 11> kBauds{600, 1200, 2400, 4800, 9600, 14400, 19200, 38400, 56000, 57600, 115200};
constexpr int64_t kCrystals = 1'000'000'000;
constexpr int64_t kChunk = 1'000'000;

bool Same(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

bool Agree(const calc::TBaudInputs& inputs, uint64_t& inRange) {
    const calc::TBaudResult exact = calc::CalculateBaud(inputs);
    const calc::TBaudResult x87 = x87::CalculateBaud(inputs);
    if (!Same(exact.RawValue, x87.RawValue) || exact.InRange != x87.InRange || !Same(exact.Value, x87.Value) ||
        !Same(exact.GeneratedBaud, x87.GeneratedBaud) || !Same(exact.ErrorPercent, x87.ErrorPercent)) {
        return false;
    }
    if (!exact.InRange) return true;
    ++inRange;
    for (double figure : {x87.GeneratedBaud, x87.ErrorPercent}) {
        if (calc::FixedPointUnits(figure) != x87::FixedPointUnits(figure)) return false;
    }
    return true;
}

}  // namespace

int main() {
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    std::atomic<int64_t> next{0};
    std::atomic<uint64_t> checked{0}, inRange{0}, differing{0};
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            uint64_t localChecked = 0, localInRange = 0;
            for (int64_t start; (start = next.fetch_add(kChunk)) < kCrystals;) {
                for (int64_t crystal = start; crystal < std::min(start + kChunk, kCrystals); ++crystal) {
                    for (int32_t baud : kBauds) {
                        for (int32_t brgh : {0, 1}) {
                            const calc::TBaudInputs inputs{static_cast<int32_t>(crystal), baud, brgh};
                            ++localChecked;
                            if (!Agree(inputs, localInRange) && differing.fetch_add(1) < 20) {
                                std::printf("differs: %lld Hz, %d baud, BRGH %d\n", static_cast<long long>(crystal),
                                            baud, brgh);
                            }
                        }
                    }
                }
            }
            checked += localChecked;
            inRange += localInRange;
        });
    }
    for (std::thread& worker : workers) worker.join();
    std::printf("%llu inputs, %llu in range, %llu differing\n", static_cast<unsigned long long>(checked.load()),
                static_cast<unsigned long long>(inRange.load()), static_cast<unsigned long long>(differing.load()));
    return differing == 0 ? 0 : 1;
}

#endif
