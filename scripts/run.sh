#!/usr/bin/env bash
# Sets up a Debian 12 or 13 machine, builds Vantorel and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh

vantorel_ensure_packages
vantorel_ensure_font_cache
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DVANTOREL_TESTS=OFF >/dev/null
# Everything an install takes: the program, its accessibility module and the
# manual page, so that the README's prefix install works from this build.
cmake --build build/release --parallel "$(vantorel_jobs)"
exec build/release/ui/vantorel
