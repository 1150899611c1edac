#!/usr/bin/env bash
# Runs the screen open/close benchmark offscreen.
#   bench/screen_open_close/run.sh [build-dir]     (default: build)
exec "$(dirname "$0")/../common/run_offscreen.sh" bench-screen-open-close "${1:-build}"
