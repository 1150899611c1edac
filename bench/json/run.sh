#!/usr/bin/env bash
# Builds and runs the JSON parsing benchmark and prints the ratios.
#   bench/json/run.sh [build-dir]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
cmake --build "$build" --target bench-json >/dev/null
"$build/bench/bench-json" --benchmark_report_aggregates_only=true
