#!/usr/bin/env bash
# The chart scale benchmark: SetAutoRegionScale over 3 panes x 8 series x 20,000 bars with
# 2,000 shown, against std::minmax_element over the same slices, taking turns round by round.
# Prints both medians and their ratio. It builds its program first.
#   bench/chart_scale/run.sh [build-dir]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build}"
bench/common/build.sh "$build" bench-chart-scale
[[ -x "$build/bench/bench-chart-scale" ]] ||
    { echo "build bench-chart-scale first ($build/bench/bench-chart-scale)"; exit 1; }
"$build/bench/bench-chart-scale"
