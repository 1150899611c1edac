#!/usr/bin/env bash
# Runs the chart screen feed benchmark offscreen.
#   bench/chart_screen_feed/run.sh [build-dir]     (default: build)
exec "$(dirname "$0")/../common/run_offscreen.sh" bench-chart-screen-feed "${1:-build}"
