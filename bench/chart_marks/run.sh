#!/usr/bin/env bash
# Runs the chart marks benchmark offscreen.
#   bench/chart_marks/run.sh [build-dir]     (default: build)
exec "$(dirname "$0")/../common/run_offscreen.sh" bench-chart-marks "${1:-build}"
