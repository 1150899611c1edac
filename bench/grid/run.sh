#!/usr/bin/env bash
# Runs the grid benchmark offscreen. Builds nothing: the test command builds the benchmarks.
#   bench/grid/run.sh [build-dir]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
bin="${1:-build}/bench/bench-grid"
[[ -x "$bin" ]] || { echo "build bench-grid first ($bin)" >&2; exit 1; }
# Qt's runtime folder lives only as long as the run.
runtime=$(mktemp -d "${TMPDIR:-/tmp}/kx-bench-grid-XXXXXX")
trap 'rm -rf "$runtime"' EXIT
XDG_RUNTIME_DIR="$runtime" QT_QPA_PLATFORM=offscreen "$bin"
