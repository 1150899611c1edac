#!/usr/bin/env bash
# The property sheet benchmark: a four-page modal sheet of 60 controls created, each page opened
# once with its first exchange both ways and the sheet ended with OK, against the same 60 widgets
# built at once in a tab widget with their values set and read directly, taking turns round by
# round. Prints both medians per sheet and their ratio (goal: at most 1.3). It builds its program
# first and installs nothing; Qt's runtime folder goes to a temporary folder removed at the end.
#   bench/property_sheet/run.sh [build-dir]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build}"
bench/common/build.sh "$build" bench-property-sheet
[[ -x "$build/bench/bench-property-sheet" ]] ||
    { echo "build bench-property-sheet first ($build/bench/bench-property-sheet)"; exit 1; }
runtime="$(mktemp -d)"
trap 'rm -rf "$runtime"' EXIT
XDG_RUNTIME_DIR="$runtime" QT_QPA_PLATFORM=offscreen "$build/bench/bench-property-sheet"
