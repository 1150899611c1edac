#!/usr/bin/env bash
# Runs the addin channel benchmark offscreen.
#   bench/addin_channel/run.sh [build-dir]     (default: build)
exec "$(dirname "$0")/../common/run_offscreen.sh" bench-addin-channel "${1:-build}"
