#!/usr/bin/env bash
# Sets up a Debian 12 machine and runs the whole test suite: a build with warnings
# as errors, then the same suite under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh

vantorel_ensure_packages "${vantorel_gui_test_packages[@]}" "${vantorel_fuzz_packages[@]}" \
  "${vantorel_cross_packages[@]}"
vantorel_ensure_locale
jobs=$(vantorel_jobs)

run_suite() {
  local dir=$1
  shift
  echo "== $dir"
  cmake -S . -B "$dir" -DVANTOREL_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" --parallel "$jobs"
  ctest --test-dir "$dir" --output-on-failure --parallel "$jobs" --timeout 300
}

run_suite build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
run_suite build/sanitize -DCMAKE_BUILD_TYPE=Debug -DVANTOREL_SANITIZE=ON

# The calculation and its tests cross-built for ARM64 and run under qemu: the same
# expected figures as on x86-64, where the sweep above proved them against x87.
echo "== build/arm64 (calculation only, under qemu-aarch64)"
cmake -S . -B build/arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake -DVANTOREL_CALC_ONLY=ON \
  -DVANTOREL_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/arm64 --parallel "$jobs"
ctest --test-dir build/arm64 --output-on-failure --parallel "$jobs" --timeout 300

# Fuzzing, time-boxed: about 30 s a target in CI, 5 s otherwise. New inputs go to
# a scratch folder; the corpus in the repository seeds each run, with the main
# window's description as the build copies it.
fuzz_seconds=5
[ "${CI:-}" = true ] && fuzz_seconds=30
echo "== build/fuzz (${fuzz_seconds} s a target)"
CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTOREL_FUZZ=ON -DVANTOREL_WERROR=ON >/dev/null
cmake --build build/fuzz --parallel "$jobs"
mkdir -p build/fuzz/artifacts
for target in convert form mask; do
  scratch=$(mktemp -d)
  options=(-max_total_time="$fuzz_seconds" -timeout=10 -artifact_prefix=build/fuzz/artifacts/ -print_final_stats=1)
  [ "$target" = form ] && options+=(-dict=fuzz/form.dict)
  # Seeds: the corpus, and what the build copies from the sources (the main window's description).
  seeds=(fuzz/corpus/$target)
  [ -d build/fuzz/corpus/$target ] && seeds+=(build/fuzz/corpus/$target)
  if ! build/fuzz/fuzz/fuzz_$target "$scratch" "${seeds[@]}" "${options[@]}" >build/fuzz/$target.log 2>&1; then
    tail -n 40 build/fuzz/$target.log
    echo "fuzz_$target found a fault; the input is in build/fuzz/artifacts/" >&2
    exit 1
  fi
  echo "fuzz_$target: $(grep -o 'stat::number_of_executed_units: [0-9]*' build/fuzz/$target.log | cut -d' ' -f2) executions, no fault"
  rm -rf "$scratch"
done
