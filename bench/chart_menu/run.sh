#!/usr/bin/env bash
# Runs the chart menu benchmark offscreen.
#   bench/chart_menu/run.sh [build-dir]     (default: build)
exec "$(dirname "$0")/../common/run_offscreen.sh" bench-chart-menu "${1:-build}"
