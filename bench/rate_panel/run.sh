#!/usr/bin/env bash
# The rate panel benchmark: price notices 20 ms apart (past the panel's frame interval, so each
# notice's held paint is made) on a quick-order rate panel with 1,000 positions (its handling and
# the paint of what it changed) against the floor: the same arithmetic in a bare loop and a
# hand-written widget repainting the same content (the price text, and a side's whole price button
# and amount label with the other picture when its price turns), both followed by the same 20 ms
# of event loop. Counts the UI thread's processor time and each side's paint events (each once)
# and painted pixels, taking turns run by run on one processor; prints them per notice, the
# machine's load and the ratio (goal: at most 1.5). It
# builds its program first and installs nothing; Qt's runtime folder goes to a temporary folder
# that is removed at the end.
#   bench/rate_panel/run.sh [build-dir]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build}"
bench/common/build.sh "$build" bench-rate-panel
[[ -x "$build/bench/bench-rate-panel" ]] ||
    { echo "build bench-rate-panel first ($build/bench/bench-rate-panel)"; exit 1; }
runtime="$(mktemp -d)"
trap 'rm -rf "$runtime"' EXIT
XDG_RUNTIME_DIR="$runtime" QT_QPA_PLATFORM=offscreen "$build/bench/bench-rate-panel"
