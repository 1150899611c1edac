#!/usr/bin/env bash
# Runs the position list benchmark offscreen.
#   bench/position_list/run.sh [build-dir]     (default: build)
exec "$(dirname "$0")/../common/run_offscreen.sh" bench-position-list "${1:-build}"
