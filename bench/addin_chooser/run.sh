#!/usr/bin/env bash
# Runs the function chooser benchmark offscreen.
#   bench/addin_chooser/run.sh [build-dir]     (default: build)
exec "$(dirname "$0")/../common/run_offscreen.sh" bench-addin-chooser "${1:-build}"
