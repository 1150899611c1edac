#!/usr/bin/env bash
# The derived-chart benchmark: one tick on a 50,000-bar chart showing Renko (the brick rebuild
# and a paint into the recording context) against npm technicalindicators' renko over the same
# closes in a node subprocess. Prints both medians and the ratio (goal: at most 0.5).
#   bench/chart_derived/run.sh [build-dir]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
bin="${1:-build}/bench/bench-chart-derived"
bench/common/build.sh "${1:-build}" bench-chart-derived
[[ -x "$bin" ]] || { echo "build bench-chart-derived first ($bin)" >&2; exit 1; }
# technicalindicators comes with the test peers (testing/peers, installed by the test command's
# set-up in tools/build-common.sh); the benchmark installs nothing.
modules="$PWD/testing/peers/node_modules"
[[ -f $modules/technicalindicators/package.json ]] ||
    { echo "technicalindicators is missing: run the test command's set-up (tools/build-common.sh)" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
ln -s "$modules" "$work/node_modules"
cp bench/chart_derived/renko_ref.js "$work/"
"$bin" "$work"
