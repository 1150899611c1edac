#!/usr/bin/env bash
# Runs the rate board benchmark offscreen.
#   bench/rate_board/run.sh [build-dir]     (default: build)
exec "$(dirname "$0")/../common/run_offscreen.sh" bench-rate-board "${1:-build}"
