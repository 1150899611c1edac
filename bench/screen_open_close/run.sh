#!/usr/bin/env bash
# Runs the screen open/close benchmark offscreen. Builds nothing: the test command builds the
# benchmarks.
#   bench/screen_open_close/run.sh [build-dir]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
bin="${1:-build}/bench/bench-screen-open-close"
[[ -x "$bin" ]] || { echo "build bench-screen-open-close first ($bin)" >&2; exit 1; }
# Qt's runtime folder lives only as long as the run.
runtime=$(mktemp -d "${TMPDIR:-/tmp}/kx-bench-screens-XXXXXX")
trap 'rm -rf "$runtime"' EXIT
XDG_RUNTIME_DIR="$runtime" QT_QPA_PLATFORM=offscreen "$bin"
