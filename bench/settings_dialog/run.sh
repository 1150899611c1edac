#!/usr/bin/env bash
# The settings dialog benchmark: OpenMainSetup to its first page painted and the order,
# currency-pair and rate-output pages each opened and painted once, against the same dialog and
# pages made from the same templates in plain Qt Widgets (QDialog, QTreeWidget, QListWidget,
# QTableWidget, ...; none of the project's dialog kit or controls) showing the same texts, round by
# round on one processor against the simulated broker, which the benchmark starts on 127.0.0.1
# itself. Prints min, median and max of both, the load and their ratio (goal at most 1.3). Builds its program
# first (the build folder configured with -DPython3_EXECUTABLE=/usr/bin/python3).
#   bench/settings_dialog/run.sh [build-dir]     (default: build)
set -euo pipefail
# The simulated broker's modules leave no compiled copies in the tree.
export PYTHONDONTWRITEBYTECODE=1
cd "$(dirname "$0")/../.."
build="${1:-build}"
bench/common/build.sh "$build" bench-settings-dialog
[[ -x "$build/bench/bench-settings-dialog" ]] ||
    { echo "build bench-settings-dialog first ($build/bench/bench-settings-dialog)"; exit 1; }
# Qt's runtime folder lives only as long as the run.
runtime=$(mktemp -d "${TMPDIR:-/tmp}/kx-bench-settings-dialog-XXXXXX")
trap 'rm -rf "$runtime"' EXIT
XDG_RUNTIME_DIR="$runtime" QT_QPA_PLATFORM=offscreen "$build/bench/bench-settings-dialog"
