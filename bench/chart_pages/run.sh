#!/usr/bin/env bash
# The chart pages benchmark: the indicator parameter and line-style pages, open in one sheet,
# switched through 44 indicator records (each with SetInitParam and a loading exchange) against
# the same texts, values and visibility set on plain Qt widgets, taking turns round by round.
# Prints both medians per switch and their ratio (goal: at most 3). It builds its program first
# and installs nothing; Qt's runtime folder goes to a temporary folder removed at the end.
#   bench/chart_pages/run.sh [build-dir]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build}"
bench/common/build.sh "$build" bench-chart-pages
[[ -x "$build/bench/bench-chart-pages" ]] ||
    { echo "build bench-chart-pages first ($build/bench/bench-chart-pages)"; exit 1; }
runtime="$(mktemp -d)"
trap 'rm -rf "$runtime"' EXIT
XDG_RUNTIME_DIR="$runtime" QT_QPA_PLATFORM=offscreen "$build/bench/bench-chart-pages"
