// Every input the window can deliver, through the exact integer path and the x87
// reference: all crystals 0..999999999 with each of the eleven bauds and both
// BRGH values, about 2.2·10^10 calculations. Compares every field bit for bit and
// the fixed-point number each figure prints as. Minutes on several cores; run it
// with tests/exact_sweep.sh, not in CI.
#include <atomic>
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

constexpr int64_t kCrystals = 1'000'000'000;
constexpr int64_t kChunk = 1'000'000;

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
                    for (int32_t baud : kWindowBauds) {
                        for (int32_t brgh : {0, 1}) {
                            const calc::TBaudInputs inputs{static_cast<int32_t>(crystal), baud, brgh};
                            ++localChecked;
                            localInRange += calc::CalculateBaud(inputs).InRange ? 1 : 0;
                            if (!x87::FirstDifference(inputs).empty() && differing.fetch_add(1) < 20) {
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
