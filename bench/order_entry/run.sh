#!/usr/bin/env bash
# The order entry benchmark: a single order from the screen's confirm click (confirmation off)
# against the bridge sending the same message directly, both answered by the simulated broker,
# which the benchmark starts on 127.0.0.1 itself, order by order interleaved. Prints min, median
# and max of both and the time the screen adds. Builds its program first (the build
# folder configured with -DPython3_EXECUTABLE=/usr/bin/python3).
#   bench/order_entry/run.sh [build-dir]     (default: build)
set -euo pipefail
# The simulated broker's modules leave no compiled copies in the tree.
export PYTHONDONTWRITEBYTECODE=1
cd "$(dirname "$0")/../.."
build="${1:-build}"
bench/common/build.sh "$build" bench-order-entry
[[ -x "$build/bench/bench-order-entry" ]] ||
    { echo "build bench-order-entry first ($build/bench/bench-order-entry)"; exit 1; }
# Qt's runtime folder lives only as long as the run.
runtime=$(mktemp -d "${TMPDIR:-/tmp}/kx-bench-order-entry-XXXXXX")
trap 'rm -rf "$runtime"' EXIT
XDG_RUNTIME_DIR="$runtime" "$build/bench/bench-order-entry"
