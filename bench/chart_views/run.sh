#!/usr/bin/env bash
# The chart view benchmark: one view saved into a 200-view file of about 3 MB (read, block
# replaced in place by the settings writer, written through a temporary file), against writing
# the same bytes to a temporary file and renaming it, in one run. Prints both and the ratio
# (ours / reference; goal at most 3).
#   bench/chart_views/run.sh [build-dir]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
bin="${1:-build}/bench/bench-chart-views"
bench/common/build.sh "${1:-build}" bench-chart-views
[[ -x "$bin" ]] || { echo "build bench-chart-views first ($bin)" >&2; exit 1; }
base="/dev/shm"
[[ -d "$base" && -w "$base" ]] || base="${TMPDIR:-/tmp}"
work="$(mktemp -d "$base/chart-views.XXXXXX")"
trap 'rm -rf "$work"' EXIT
"$bin" "$work"
