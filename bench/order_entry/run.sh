#!/usr/bin/env bash
# The order entry benchmark: a single order from the screen's confirm click (confirmation off)
# against the bridge sending the same message directly, both answered by the simulated broker,
# which the benchmark starts on 127.0.0.1 itself. Prints both medians and the time the screen
# adds. The build must be configured with -DPython3_EXECUTABLE=/usr/bin/python3.
#   bench/order_entry/run.sh [build-dir]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build}"
[[ -x "$build/bench/bench-order-entry" ]] ||
    { echo "build bench-order-entry first ($build/bench/bench-order-entry)"; exit 1; }
exec "$build/bench/bench-order-entry"
