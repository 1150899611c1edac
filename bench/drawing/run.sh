#!/usr/bin/env bash
# Runs the drawing benchmark (offscreen) and prints the ratio.
#   bench/drawing/run.sh [build-dir]     (default: build)
exec "$(dirname "$0")/../common/run_offscreen.sh" bench-drawing "${1:-build}"
