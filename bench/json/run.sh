#!/usr/bin/env bash
# Builds and runs the JSON benchmarks (parsing a reply document; building a record from members
# in any name order) and prints the ratios.
#   bench/json/run.sh [build-dir]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
cmake --build "$build" --target bench-json bench-json-record-order >/dev/null
"$build/bench/bench-json" --benchmark_report_aggregates_only=true
"$build/bench/bench-json-record-order" --benchmark_report_aggregates_only=true
