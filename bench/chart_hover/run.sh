#!/usr/bin/env bash
# The chart hover benchmark: 10,000 pointer moves with the cross cursor on over a 1,280 x 800
# chart window against the same pixels XORed by hand plus the copies of the strips the lines cover
# per move and the value tips' and data tip's values painted onto backgrounds whose labels were
# painted once, taking turns round by round on one processor. Prints both medians per move and their ratio (goal at
# most 2). It builds its program first; Qt's runtime folder goes to a temporary folder removed at the end.
#   bench/chart_hover/run.sh [build-dir]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build}"
bench/common/build.sh "$build" bench-chart-hover
[[ -x "$build/bench/bench-chart-hover" ]] ||
    { echo "build bench-chart-hover first ($build/bench/bench-chart-hover)"; exit 1; }
runtime="$(mktemp -d)"
trap 'rm -rf "$runtime"' EXIT
XDG_RUNTIME_DIR="$runtime" QT_QPA_PLATFORM=offscreen "$build/bench/bench-chart-hover"
