#!/usr/bin/env bash
# The leverage page benchmark: OpenMainSetup with the leverage page until its status, course and
# ratio grids are filled (a synchronous margin refresh and account request, two asynchronous
# lists), against the same dialog and page templates made with bare controls, the same four
# requests and their texts written into the page's combos and grids, round by round against
# the simulated broker, which the benchmark starts on 127.0.0.1 itself. Each cycle starts once
# the previous cycle's request pacing is over and is timed by the process's CPU time, so the
# pacing and the broker's reply time are out of both sides. Prints min, median and max of both
# and their ratio. Builds its program first (the build folder configured with
# -DPython3_EXECUTABLE=/usr/bin/python3).
#   bench/settings_account/run.sh [build-dir]     (default: build)
set -euo pipefail
# The simulated broker's modules leave no compiled copies in the tree.
export PYTHONDONTWRITEBYTECODE=1
cd "$(dirname "$0")/../.."
build="${1:-build}"
bench/common/build.sh "$build" bench-settings-account
[[ -x "$build/bench/bench-settings-account" ]] ||
    { echo "build bench-settings-account first ($build/bench/bench-settings-account)"; exit 1; }
# Qt's runtime folder lives only as long as the run.
runtime=$(mktemp -d "${TMPDIR:-/tmp}/kx-bench-settings-account-XXXXXX")
trap 'rm -rf "$runtime"' EXIT
XDG_RUNTIME_DIR="$runtime" QT_QPA_PLATFORM=offscreen "$build/bench/bench-settings-account"
