#!/usr/bin/env bash
# Builds and runs the drawing benchmark (offscreen) and prints the ratio.
#   bench/drawing/run.sh [build-dir]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
cmake --build "$build" --target bench-drawing >/dev/null
QT_QPA_PLATFORM=offscreen "$build/bench/bench-drawing" --benchmark_report_aggregates_only=true
