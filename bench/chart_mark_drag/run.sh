#!/usr/bin/env bash
# Runs the mark drag benchmark offscreen.
#   bench/chart_mark_drag/run.sh [build-dir]     (default: build)
exec "$(dirname "$0")/../common/run_offscreen.sh" bench-chart-mark-drag "${1:-build}"
