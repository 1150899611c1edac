#!/usr/bin/env bash
# 100,000 real-data notices in writes of 1 to 50 messages: through the chart service (socket,
# framing, parsing, subscription check, listeners) against a Python asyncio reader that only
# frames the same stream, in interleaved rounds. Prints the whole reading process's CPU time and
# the wall time per message of both, the bytes the service copies per message after the read,
# and the ratios. Builds its program first (bench/common/build.sh).
#   bench/chartfeed/run.sh [build-dir]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
bin="${1:-build}/bench/bench-chartfeed"
bench/common/build.sh "${1:-build}" bench-chartfeed
[[ -x "$bin" ]] || { echo "build bench-chartfeed first ($bin)" >&2; exit 1; }
# The same allocator settings for both sides.
export GLIBC_TUNABLES=glibc.malloc.mmap_threshold=33554432:glibc.malloc.trim_threshold=268435456
export QT_QPA_PLATFORM=offscreen
export PYTHONDONTWRITEBYTECODE=1
"$bin"
