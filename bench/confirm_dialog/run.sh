#!/usr/bin/env bash
# Runs the confirmation dialog benchmark offscreen.
#   bench/confirm_dialog/run.sh [build-dir]     (default: build)
exec "$(dirname "$0")/../common/run_offscreen.sh" bench-confirm-dialog "${1:-build}"
