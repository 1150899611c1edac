#!/usr/bin/env bash
# Runs the add-in process's live-price benchmark offscreen.
#   bench/addin_live/run.sh [build-dir]     (default: build)
exec "$(dirname "$0")/../common/run_offscreen.sh" bench-addin-live "${1:-build}"
