#!/usr/bin/env bash
# Runs the mass-cancel list benchmark offscreen.
#   bench/mass_cancel/run.sh [build-dir]     (default: build)
exec "$(dirname "$0")/../common/run_offscreen.sh" bench-mass-cancel "${1:-build}"
