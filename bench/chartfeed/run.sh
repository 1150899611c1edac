#!/usr/bin/env bash
# 100,000 real-data notices in writes of 1 to 50 messages: through the chart service (socket,
# framing, parsing, subscription check, listeners) against a Python asyncio reader that only
# frames the same stream. Prints messages per second of both, the bytes the service copies per
# message after the read, and the ratio.
#   bench/chartfeed/run.sh [build-dir]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
cmake --build "$build" --target bench-chartfeed >/dev/null
# The same allocator settings for both sides.
export GLIBC_TUNABLES=glibc.malloc.mmap_threshold=33554432:glibc.malloc.trim_threshold=268435456
export QT_QPA_PLATFORM=offscreen
"$build/bench/bench-chartfeed" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
