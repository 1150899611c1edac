#!/usr/bin/env bash
# Runs the open-position list's valuation benchmark offscreen.
#   bench/position_valuation/run.sh [build-dir]     (default: build)
exec "$(dirname "$0")/../common/run_offscreen.sh" bench-position-valuation "${1:-build}"
