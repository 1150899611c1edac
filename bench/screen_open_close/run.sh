#!/bin/sh
# Runs the screen open/close benchmark offscreen from a build folder:
#   bench/screen_open_close/run.sh <build folder>
exec env QT_QPA_PLATFORM=offscreen "${1:-build}/bench/bench-screen-open-close" \
    --benchmark_report_aggregates_only=true
