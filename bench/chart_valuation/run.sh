#!/usr/bin/env bash
# Runs the chart valuation benchmark.
#   bench/chart_valuation/run.sh [build-dir]     (default: build)
exec "$(dirname "$0")/../common/run_offscreen.sh" bench-chart-valuation "${1:-build}"
