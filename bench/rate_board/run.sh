#!/usr/bin/env bash
# Runs the rate board benchmark on both platforms, one after the other: offscreen, where a paint
# is flushed to memory and goes nowhere, then on an X server (Xvfb, started for the run on a free
# display and stopped after it), where each paint is flushed to the server as on a desktop. The
# painted figures' goal is the X server's.
#   bench/rate_board/run.sh [build-dir]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build}"
echo "== offscreen platform =="
bench/common/run_offscreen.sh bench-rate-board "$build"
echo "== X server (Xvfb) =="
QT_QPA_PLATFORM=xcb bench/common/with_xvfb.sh "$build/bench/bench-rate-board"
