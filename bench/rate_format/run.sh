#!/usr/bin/env bash
# Runs the rate format benchmark offscreen.
#   bench/rate_format/run.sh [build-dir]     (default: build)
exec "$(dirname "$0")/../common/run_offscreen.sh" bench-rate-format "${1:-build}"
