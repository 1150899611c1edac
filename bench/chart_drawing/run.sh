#!/usr/bin/env bash
# Runs the chart drawing benchmark (offscreen) and prints the ratio.
#   bench/chart_drawing/run.sh [build-dir]     (default: build)
exec "$(dirname "$0")/../common/run_offscreen.sh" bench-chart-drawing "${1:-build}"
