#!/usr/bin/env bash
# The spreadsheet host benchmarks, each printing its ratio: the headless engine recalculating
# 5,000 cells that call a stub against 5,000 direct calls (goal 2), and a 1,000 x 5 table written
# into a headless Calc through the RSSZentiq extension against setDataArray from Python UNO (goal
# 1.5). Builds its program first; Calc runs with a throw-away profile that is removed at the end.
#   bench/sheet_host/run.sh [build-dir]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build}"
bench/common/build.sh "$build" bench-sheet-host
[[ -x "$build/bench/bench-sheet-host" ]] ||
    { echo "build bench-sheet-host first ($build/bench/bench-sheet-host)" >&2; exit 1; }
# The extension with the self-check functions: the benchmark's sheet calls RSSECHO, which the
# shipped extension does not declare.
oxt="$build/RSSZentiq/RSSZentiq-selfcheck.oxt"
[[ -x "$build/dist/RSSZentiq" && -f "$oxt" ]] ||
    { echo "build RSSZentiq and RSSZentiq-oxt first ($build/dist/RSSZentiq, $oxt)" >&2; exit 1; }
"$build/bench/bench-sheet-host"
PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 bench/sheet_host/calc_bench.py \
    --oxt "$oxt" --addin "$build/dist/RSSZentiq" \
    --soffice /usr/lib/libreoffice/program/soffice
