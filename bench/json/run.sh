#!/usr/bin/env bash
# Runs the JSON benchmarks (parsing a reply document; building a record from members in any name
# order) and prints the ratios. Builds its programs first.
#   bench/json/run.sh [build-dir]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
bench/common/build.sh "$build" bench-json bench-json-record-order
for bin in bench-json bench-json-record-order; do
    [[ -x "$build/bench/$bin" ]] || { echo "build $bin first ($build/bench/$bin)" >&2; exit 1; }
done
"$build/bench/bench-json"
"$build/bench/bench-json-record-order"
