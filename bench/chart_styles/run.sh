#!/usr/bin/env bash
# The chart styles benchmark: 2,000 candles, two lines and volume bars on 1,600 x 600 drawn by
# the series styles through the drawing context, against bare QPainter drawing the same
# rectangles and lines; the pictures are compared first. Prints both medians per picture and
# their ratio (goal: at most 1.3). It builds its program first.
#   bench/chart_styles/run.sh [build-dir]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build}"
bench/common/build.sh "$build" bench-chart-styles
[[ -x "$build/bench/bench-chart-styles" ]] ||
    { echo "build bench-chart-styles first ($build/bench/bench-chart-styles)"; exit 1; }
QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" "$build/bench/bench-chart-styles"
