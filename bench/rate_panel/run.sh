#!/usr/bin/env bash
# The rate panel benchmark: one price notice on a quick-order rate panel with 1,000 positions
# (its handling and the paint of what it changed) against the floor of the same arithmetic and a
# hand-written repaint of the same content, taking turns run by run. Prints both medians per
# notice and their ratio. It builds its program first and installs nothing; Qt's runtime folder goes to a
# temporary folder that is removed at the end.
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
