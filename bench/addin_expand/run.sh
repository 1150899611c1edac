#!/usr/bin/env bash
# The function chooser's item expansion in a headless Calc: one 登録 of the order inquiry form with
# 1,000 item cells, from the press until Calc holds the 1,000 formulas, against setting the same
# formulas with setFormulaArray from Python UNO in the same Calc (goal: ratio of medians at most
# 1.5). Builds the add-in process and the extension first; Calc runs with a throw-away profile
# that is removed at the end.
#   bench/addin_expand/run.sh [build-dir] [--items n]     (default: build, 1,000 items)
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build}"
bench/common/build.sh "$build" RSSZentiq RSSZentiq-oxt
oxt="$build/dist/RSS/RSSZentiq.oxt"
[[ -x "$build/dist/RSSZentiq" && -f "$oxt" ]] ||
    { echo "build RSSZentiq and RSSZentiq-oxt first ($build/dist/RSSZentiq, $oxt)" >&2; exit 1; }
PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 bench/addin_expand/expand_bench.py \
    --oxt "$oxt" --addin "$build/dist/RSSZentiq" \
    --soffice /usr/lib/libreoffice/program/soffice "${@:2}"
