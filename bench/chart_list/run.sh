#!/usr/bin/env bash
# Runs the chart list control benchmark offscreen.
#   bench/chart_list/run.sh [build-dir]     (default: build)
exec "$(dirname "$0")/../common/run_offscreen.sh" bench-chart-list "${1:-build}"
