#!/usr/bin/env bash
# Runs the code-table lookup benchmark and prints its ratio.
#   bench/code_lookup/run.sh [build-dir]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
cmake --build "$build" --target bench-code-lookup >/dev/null
"$build/bench/bench-code-lookup" --benchmark_report_aggregates_only=true
