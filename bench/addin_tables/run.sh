#!/usr/bin/env bash
# The table functions' rewrite after one orders-changed notice (five FXORDERINFO columns over
# 1,000 orders, one changed) in a headless Calc, against a plain client of the add-in channel
# that fetches the same orders on its own notice, with its columns compared with Calc and written
# where they differ (tables_bench.py); every process on one processor. Prints both sides, the
# ratio against its goal (ours at most 2x) and the load. Builds its programs first; Calc runs
# with a throw-away profile that is removed at the end.
#   bench/addin_tables/run.sh [build-dir]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build}"
bench/common/build.sh "$build" bench-addin-tables-broker bench-addin-tables-reference RSSZentiq \
    RSSZentiq-oxt
oxt="$build/dist/RSS/RSSZentiq.oxt"
[[ -x "$build/bench/bench-addin-tables-broker" && -x "$build/bench/bench-addin-tables-reference" &&
    -x "$build/dist/RSSZentiq" && -f "$oxt" ]] ||
    { echo "build bench-addin-tables-broker, bench-addin-tables-reference, RSSZentiq and" \
        "RSSZentiq-oxt first" >&2; exit 1; }
PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 bench/addin_tables/tables_bench.py \
    --broker "$build/bench/bench-addin-tables-broker" \
    --reference "$build/bench/bench-addin-tables-reference" --program-folder "$PWD/resources" \
    --oxt "$oxt" \
    --addin "$build/dist/RSSZentiq" --soffice /usr/lib/libreoffice/program/soffice
