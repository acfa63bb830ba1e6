#!/usr/bin/env bash
# Sets up a Debian 12 or 13 machine and runs the whole test suite: a build with warnings
# as errors, then the same suite under AddressSanitizer and UndefinedBehaviorSanitizer,
# the calculation's tests cross-built for the other CPUs, and the fuzzers. What does
# not apply to this machine is skipped, and said so at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh

host=$(dpkg --print-architecture)
skipped=()

# The cross builds for every CPU but this one's: a cross compiler each, and qemu
# to run them (i386 programs run as they are on x86-64). None under an emulator:
# qemu inside qemu cannot run them.
vantorel_ensure_packages "${vantorel_test_packages[@]}" "${vantorel_gui_test_packages[@]}" "${vantorel_fuzz_packages[@]}"
emulated=false
vantorel_emulated && emulated=true
cross=() cross_packages=() emulator=()
for arch in "${vantorel_cross_architectures[@]}"; do
  if [ "$arch" = "$host" ]; then
    skipped+=("the $arch cross build: this machine is $arch, and the suites ran here")
  elif $emulated; then
    skipped+=("the $arch cross build: its tests would run under qemu inside the emulator this machine is, which cannot reserve their address space")
  elif ! vantorel_available "g++-$(vantorel_cross_triple "$arch")"; then
    skipped+=("the $arch cross build: Debian has no g++-$(vantorel_cross_triple "$arch") for $host")
  else
    cross+=("$arch")
    cross_packages+=("g++-$(vantorel_cross_triple "$arch")")
    [ "$arch" = i386 ] && [ "$host" = amd64 ] || emulator=(qemu-user)
  fi
done
vantorel_ensure_packages "${cross_packages[@]}" "${emulator[@]}"
vantorel_ensure_locale
vantorel_ensure_font_cache
jobs=$(vantorel_jobs)
case $host in
  amd64 | i386) ;;
  *) skipped+=("the x87 comparison: this CPU has no x87 (the amd64 suites and the i386 cross build run it)") ;;
esac

# Under an emulator the same tests, with waits and limits for a machine several
# times slower.
ctest_timeout=300
suite_options=()
leaks=1
if $emulated; then
  export GUI_TIMEOUT=${GUI_TIMEOUT:-60}
  export VANTOREL_EMULATED=1
  # Every program started from here on runs as on a Raspberry Pi 4's Cortex-A72.
  # qemu-user's default 64-bit ARM CPU has pointer authentication, which Debian
  # 13's packages use at each function call and qemu computes at great cost (a
  # megabyte pasted under weston took 26 s instead of 1.7 s); the Pi 4's CPU,
  # like qemu's Cortex-A72, takes those instructions for no-ops.
  if [ "$host" = arm64 ]; then
    export QEMU_CPU=${QEMU_CPU:-cortex-a72}
  fi
  ctest_timeout=1800
  suite_options=(-DVANTOREL_GUI_SUITE_TIMEOUT=3600)
  echo "== $host under an emulator${QEMU_CPU:+ ($QEMU_CPU)}: waits of up to ${GUI_TIMEOUT} s"
  # LeakSanitizer stops every program at its exit under qemu-user.
  leaks=0
  skipped+=("leak detection in the sanitizer build: LeakSanitizer cannot run under an emulator")
  skipped+=("the starts and pastes under an address-space limit (gui.shortages, gui.large_pastes): under qemu-user the limit is the emulator's, whose own code, heap and translated code share it with the program's")
fi

run_suite() {
  local dir=$1
  shift
  echo "== $dir"
  cmake -S . -B "$dir" -DVANTOREL_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" --parallel "$jobs"
  ctest --test-dir "$dir" --output-on-failure --parallel "$jobs" --timeout "$ctest_timeout"
}

run_suite build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo "${suite_options[@]}"
export ASAN_OPTIONS=detect_leaks=$leaks:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
run_suite build/sanitize -DCMAKE_BUILD_TYPE=Debug -DVANTOREL_SANITIZE=ON "${suite_options[@]}"

# The calculation and its tests cross-built for the other CPUs (32-bit ARM and x86,
# big-endian s390x) and run there: the same tests and expected figures as on
# x86-64, where the comparisons above proved them against x87.
for arch in "${cross[@]}"; do
  dir=build/cross-$arch
  echo "== $dir (calculation only)"
  cmake -S . -B "$dir" -DCMAKE_TOOLCHAIN_FILE=cmake/cross-linux.cmake -DVANTOREL_CROSS="$(vantorel_cross_triple "$arch")" \
    -DVANTOREL_CALC_ONLY=ON -DVANTOREL_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$dir" --parallel "$jobs"
  # Compiled locales are in the CPU's byte order: a big-endian one gets its own.
  locales=()
  if [ "$arch" = s390x ]; then
    mkdir -p "$dir/locale"
    localedef --big-endian -i de_DE -f UTF-8 "$dir/locale/de_DE.UTF-8"
    locales=(LOCPATH="$PWD/$dir/locale")
  fi
  env "${locales[@]}" ctest --test-dir "$dir" --output-on-failure --parallel "$jobs" --timeout "$ctest_timeout"
done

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
  options=(-max_total_time="$fuzz_seconds" -timeout=10 -detect_leaks="$leaks" -artifact_prefix=build/fuzz/artifacts/
    -print_final_stats=1)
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

if [ ${#skipped[@]} -gt 0 ]; then
  echo "== skipped on this $host machine:"
  printf '  - %s\n' "${skipped[@]}"
fi
