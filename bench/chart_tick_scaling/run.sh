#!/usr/bin/env bash
# The chart tick scaling benchmark: the cost of one real-time tick (a new bar with its price and
# volume, the indicators recomputed, the history growing by a bar per tick as with the right-hand
# reserve on) at 200,000 bars against 2,000 bars with the chart screen's default indicators
# (goal: ratio at most 1.5), the defaults at 20,000 bars (goal: at most 0.1 ms a tick) and one
# indicator of every kind at 20,000 bars (goal: at most 2 ms a tick), and the worst single tick of
# one indicator of every kind at 200,000 bars while the history grows by as many bars again, the
# ticks that grow it included (goal: at most 2 ms; each tick's least processor time over three
# identical runs, the worst of the ticks that grew the history and the worst time seen printed
# beside it). Prints the load average it ran under.
# Builds its program first, installs nothing.
#   bench/chart_tick_scaling/run.sh [build-dir] [--per-kind | --worst]     (default: build)
# --per-kind times each kind alone at 20,000 bars instead, slowest first; --worst runs the worst
# tick alone.
set -euo pipefail
cd "$(dirname "$0")/../.."
bin="${1:-build}/bench/bench-chart-tick-scaling"
bench/common/build.sh "${1:-build}" bench-chart-tick-scaling
[[ -x "$bin" ]] || { echo "build bench-chart-tick-scaling first ($bin)" >&2; exit 1; }
"$bin" "${@:2}"
