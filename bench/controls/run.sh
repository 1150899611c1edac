#!/usr/bin/env bash
# Runs the controls benchmark offscreen.
#   bench/controls/run.sh [build-dir]     (default: build)
exec "$(dirname "$0")/../common/run_offscreen.sh" bench-controls "${1:-build}"
