#!/usr/bin/env bash
# Runs the cash history benchmark offscreen.
#   bench/cash_history/run.sh [build-dir]     (default: build)
exec "$(dirname "$0")/../common/run_offscreen.sh" bench-cash-history "${1:-build}"
