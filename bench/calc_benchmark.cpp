// Speed of the calculation: the whole Calculate action without a window, the
// number-to-text rule beside snprintf("%.4f") on the same numbers as a baseline,
// and the exact integer arithmetic beside its former unsigned __int128 form and
// the x87 long-double reference.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <string>

#include "bench/int128_arithmetic.h"
#include "calc/report.h"
#include "tests/x87_reference.h"

namespace {

struct Input {
    const char* crystal;
    const char* brgh;
    const char* baud;
};

// In range, out of range and an exact case, as a user meets them.
constexpr std::array<Input, 4> kInputs{{{"4000000", "0", "9600"},
                                        {"20000000", "1", "115200"},
                                        {"4000000", "0", "115200"},
                                        {"3686400", "0", "9600"}}};

constexpr std::array<double, 6> kNumbers{600.9615384615385, 8928.571428571428, -6.994047619047619,
                                         0.16025641025641, 113636.36363636363, 103.0};

void BM_RunCalculation(benchmark::State& state) {
    std::size_t i = 0;
    for (auto _ : state) {
        const Input& input = kInputs[i++ % kInputs.size()];
        benchmark::DoNotOptimize(calc::RunCalculation(input.crystal, input.brgh, input.baud));
    }
}
BENCHMARK(BM_RunCalculation);

void BM_FixedPointText(benchmark::State& state) {
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(calc::FixedPointText(kNumbers[i++ % kNumbers.size()]));
    }
}
BENCHMARK(BM_FixedPointText);

void BM_SnprintfBaseline(benchmark::State& state) {
    std::size_t i = 0;
    char buffer[64];
    for (auto _ : state) {
        std::snprintf(buffer, sizeof buffer, "%.4f", kNumbers[i++ % kNumbers.size()]);
        benchmark::DoNotOptimize(std::string(buffer));
    }
}
BENCHMARK(BM_SnprintfBaseline);

// The arithmetic of one Calculate in range, and the four figures' fixed-point numbers.
constexpr std::array<calc::TBaudInputs, 3> kArithmetic{{{4000000, 9600, 0}, {20000000, 115200, 1}, {3686400, 9600, 0}}};

template <class Calculate, class Units>
void Arithmetic(benchmark::State& state, Calculate calculate, Units units) {
    std::size_t i = 0;
    for (auto _ : state) {
        const calc::TBaudResult r = calculate(kArithmetic[i++ % kArithmetic.size()]);
        benchmark::DoNotOptimize(units(r.RequestedBaud) + units(r.GeneratedBaud) + units(r.ErrorPercent) +
                                 units(r.Value));
    }
}

void BM_ArithmeticExact(benchmark::State& state) { Arithmetic(state, calc::CalculateBaud, calc::FixedPointUnits); }
BENCHMARK(BM_ArithmeticExact);

#ifdef VANTOREL_INT128_BASELINE
void BM_ArithmeticInt128(benchmark::State& state) { Arithmetic(state, int128::CalculateBaud, int128::FixedPointUnits); }
BENCHMARK(BM_ArithmeticInt128);
#endif

#ifdef VANTOREL_X87_REFERENCE
void BM_ArithmeticX87(benchmark::State& state) { Arithmetic(state, x87::CalculateBaud, x87::FixedPointUnits); }
BENCHMARK(BM_ArithmeticX87);
#endif

}  // namespace

BENCHMARK_MAIN();
