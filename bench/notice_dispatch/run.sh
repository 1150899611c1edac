#!/usr/bin/env bash
# Runs the notice dispatch benchmark offscreen.
#   bench/notice_dispatch/run.sh [build-dir]     (default: build)
exec "$(dirname "$0")/../common/run_offscreen.sh" bench-notice-dispatch "${1:-build}"
