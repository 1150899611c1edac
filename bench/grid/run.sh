#!/bin/sh
# Runs the grid benchmark offscreen from a build folder: bench/grid/run.sh <build folder>
exec env QT_QPA_PLATFORM=offscreen "${1:-build}/bench/bench-grid"
