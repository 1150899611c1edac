#!/usr/bin/env bash
# Runs the grid benchmark offscreen.
#   bench/grid/run.sh [build-dir]     (default: build)
exec "$(dirname "$0")/../common/run_offscreen.sh" bench-grid "${1:-build}"
