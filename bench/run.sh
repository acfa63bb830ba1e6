#!/usr/bin/env bash
# Builds the benchmark build (release, with the click-timing log) and measures
# Vantorel against its budgets in one run; `bench/run.sh edit` measures only a
# key in a full results area with the accessibility module and without, and
# `bench/run.sh paste` only a 1 MiB paste beside the GTK 3 text view.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh

vantorel_ensure_packages "${vantorel_test_packages[@]}" "${vantorel_gui_test_packages[@]}" libbenchmark-dev python3-gi gir1.2-gtk-3.0 \
  x11-apps
cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DVANTOREL_BENCH=ON -DVANTOREL_TIMING_LOG=ON \
  -DVANTOREL_TESTS=OFF >/dev/null
cmake --build build/bench --parallel "$(vantorel_jobs)"
exec python3 bench/measure.py build/bench "$@"
