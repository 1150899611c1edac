#!/usr/bin/env bash
# Runs the list kit benchmark offscreen.
#   bench/list_kit/run.sh [build-dir]     (default: build)
exec "$(dirname "$0")/../common/run_offscreen.sh" bench-list-kit "${1:-build}"
