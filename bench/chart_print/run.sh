#!/usr/bin/env bash
# The chart print benchmark, offscreen: a 1,600 x 1,000 chart printed through the print command
# to a 600-dpi PDF against QPainter::drawImage of the same picture onto a QPdfWriter, in one run.
# Prints both and the ratio (ours / reference; goal at most 1.2).
#   bench/chart_print/run.sh [build-dir]     (default: build)
exec "$(dirname "$0")/../common/run_offscreen.sh" bench-chart-print "${1:-build}"
