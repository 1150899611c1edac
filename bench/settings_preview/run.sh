#!/usr/bin/env bash
# The display page benchmark: one theme change on the page opened through OpenMainSetup (the
# theme's pictures read again, the preview frame and its grid repainted) against reading the
# same pictures and painting the same grid layout with platform/grid alone, round by round
# against the simulated broker, which the benchmark starts on 127.0.0.1 itself. Prints min,
# median and max of both and their ratio. Builds its program first (the build folder
# configured with -DPython3_EXECUTABLE=/usr/bin/python3).
#   bench/settings_preview/run.sh [build-dir]     (default: build)
set -euo pipefail
# The simulated broker's modules leave no compiled copies in the tree.
export PYTHONDONTWRITEBYTECODE=1
cd "$(dirname "$0")/../.."
build="${1:-build}"
bench/common/build.sh "$build" bench-settings-preview
[[ -x "$build/bench/bench-settings-preview" ]] ||
    { echo "build bench-settings-preview first ($build/bench/bench-settings-preview)"; exit 1; }
# Qt's runtime folder lives only as long as the run.
runtime=$(mktemp -d "${TMPDIR:-/tmp}/kx-bench-settings-preview-XXXXXX")
trap 'rm -rf "$runtime"' EXIT
XDG_RUNTIME_DIR="$runtime" QT_QPA_PLATFORM=offscreen "$build/bench/bench-settings-preview"
