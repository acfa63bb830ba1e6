#!/usr/bin/env bash
# Sets up a Debian 12 machine and runs the whole test suite: a build with warnings
# as errors, then the same suite under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh

vantorel_ensure_packages "${vantorel_gui_test_packages[@]}"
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
