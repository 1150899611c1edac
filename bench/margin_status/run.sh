#!/usr/bin/env bash
# The margin status benchmark: one price notice on the margin status screen with 50 position
# summaries against the floor of the same valuation and a plain write of the same texts, taking
# turns run by run. Prints both medians per notice and their ratio. It builds its program
# first and installs nothing; Qt's runtime folder goes to a temporary folder that is removed at the end.
#   bench/margin_status/run.sh [build-dir]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build}"
bench/common/build.sh "$build" bench-margin-status
[[ -x "$build/bench/bench-margin-status" ]] ||
    { echo "build bench-margin-status first ($build/bench/bench-margin-status)"; exit 1; }
runtime="$(mktemp -d)"
trap 'rm -rf "$runtime"' EXIT
XDG_RUNTIME_DIR="$runtime" QT_QPA_PLATFORM=offscreen "$build/bench/bench-margin-status"
