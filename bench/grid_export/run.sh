#!/usr/bin/env bash
# Runs the grid export benchmark offscreen.
#   bench/grid_export/run.sh [build-dir]     (default: build)
exec "$(dirname "$0")/../common/run_offscreen.sh" bench-grid-export "${1:-build}"
