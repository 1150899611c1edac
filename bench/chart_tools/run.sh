#!/usr/bin/env bash
# The drawing tools benchmark: 300 stored tools of mixed kinds on a 1,280 x 800 chart painted by
# the tool holder through the drawing context, against bare QPainter replaying the same
# segments, texts and fills. Prints both medians per picture and their ratio (goal: at most
# 1.5). It builds its program first.
#   bench/chart_tools/run.sh [build-dir]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build}"
bench/common/build.sh "$build" bench-chart-tools
[[ -x "$build/bench/bench-chart-tools" ]] ||
    { echo "build bench-chart-tools first ($build/bench/bench-chart-tools)"; exit 1; }
QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" "$build/bench/bench-chart-tools"
