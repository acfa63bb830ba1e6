#!/usr/bin/env bash
# Runs the sweep of every window input through the exact path and the x87
# reference (tests/exact_sweep.cpp) on all cores. Takes minutes; not part of CI.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
vantorel_ensure_packages "${vantorel_test_packages[@]}"
cmake -S . -B build/sweep -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/sweep --parallel "$(vantorel_jobs)" --target exact_sweep
time build/sweep/tests/exact_sweep
