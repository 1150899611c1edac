#!/usr/bin/env bash
# The trend-file benchmark: 10,000 drawing tools written to a .TND file and read back by the
# chart engine, against make_tnd.py doing the same in a Python subprocess, in one run. Prints both
# best-of-rounds times and the ratio (ours / reference; goal at most 0.1).
#   bench/chart_trendfile/run.sh [build-dir]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
bin="${1:-build}/bench/bench-chart-trendfile"
bench/common/build.sh "${1:-build}" bench-chart-trendfile
[[ -x "$bin" ]] || { echo "build bench-chart-trendfile first ($bin)" >&2; exit 1; }
# Both sides write to a memory-backed folder when there is one, so the disk's flush time (our
# writer syncs its file before the rename; the reference does not) does not stand in for the
# code's, and both run with the same allocator settings (freed memory kept for reuse, so neither
# side pays the first touch of fresh pages in every round).
base="/dev/shm"
[[ -d "$base" && -w "$base" ]] || base="${TMPDIR:-/tmp}"
work="$(mktemp -d "$base/chart-trendfile.XXXXXX")"
trap 'rm -rf "$work"' EXIT
export MALLOC_MMAP_THRESHOLD_=268435456 MALLOC_TRIM_THRESHOLD_=1073741824 MALLOC_TOP_PAD_=67108864
"$bin" "$work"
