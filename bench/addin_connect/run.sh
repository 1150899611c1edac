#!/usr/bin/env bash
# Runs the add-in connection benchmark offscreen.
#   bench/addin_connect/run.sh [build-dir]     (default: build)
exec "$(dirname "$0")/../common/run_offscreen.sh" bench-addin-connect "${1:-build}"
