#!/usr/bin/env bash
# The chart real-time benchmark: 100,000 ticks, one a second, made into 1-minute bars on a
# 20,000-bar price and volume pair through the chart engine's time axis and series cells,
# against pandas resample("1min") OHLC and volume sums of the same ticks in a python3 process,
# in interleaved rounds. Checks that both make the same bars, prints both medians and the ratio
# (goal: at most 1). Builds its program first and
# installs nothing: pandas comes with the test command's set-up
# (tools/build-common.sh).
#   bench/chart_realtime/run.sh [build-dir]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
bin="${1:-build}/bench/bench-chart-realtime"
bench/common/build.sh "${1:-build}" bench-chart-realtime
[[ -x "$bin" ]] || { echo "build bench-chart-realtime first ($bin)" >&2; exit 1; }
# The interpreter the benchmark was configured with (-DPython3_EXECUTABLE=/usr/bin/python3), which
# is the one the Debian package serves.
/usr/bin/python3 -c 'import pandas' 2>/dev/null ||
    { echo "pandas is missing: run the test command's set-up (tools/build-common.sh)" >&2; exit 1; }
# The same allocator settings for both sides.
export GLIBC_TUNABLES=glibc.malloc.mmap_threshold=33554432:glibc.malloc.trim_threshold=268435456
export PYTHONDONTWRITEBYTECODE=1
"$bin"
