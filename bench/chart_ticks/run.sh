#!/usr/bin/env bash
# The chart ticks benchmark: 10,000 ticks through the chart window's real-time members on a
# 20,000-bar chart with a price and a volume pane, against the same updates made directly on the
# data cells plus one pane scale pass per pane and tick, taking turns round by round. Prints both
# medians per tick and their ratio (goal: at most 1.3). It builds its program first.
#   bench/chart_ticks/run.sh [build-dir]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build}"
bench/common/build.sh "$build" bench-chart-ticks
[[ -x "$build/bench/bench-chart-ticks" ]] ||
    { echo "build bench-chart-ticks first ($build/bench/bench-chart-ticks)"; exit 1; }
"$build/bench/bench-chart-ticks"
