#!/usr/bin/env bash
# Runs the tool drag benchmark offscreen.
#   bench/chart_tool_drag/run.sh [build-dir]     (default: build)
exec "$(dirname "$0")/../common/run_offscreen.sh" bench-chart-tool-drag "${1:-build}"
