#!/usr/bin/env bash
# The table functions' rewrite after one orders-changed notice (five FXORDERINFO columns over
# 1,000 orders, one changed) in a headless Calc, against setDataArray of the same five columns
# from Python UNO; prints the ratio for information (no goal: the reference fetches and compares
# nothing) and the load. Builds its broker stand-in first; Calc runs
# with a throw-away profile that is removed at the end.
#   bench/addin_tables/run.sh [build-dir]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build}"
bench/common/build.sh "$build" bench-addin-tables-broker RSSZentiq RSSZentiq-oxt
oxt="$build/dist/RSS/RSSZentiq.oxt"
[[ -x "$build/bench/bench-addin-tables-broker" && -x "$build/dist/RSSZentiq" && -f "$oxt" ]] ||
    { echo "build bench-addin-tables-broker, RSSZentiq and RSSZentiq-oxt first" >&2; exit 1; }
PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 bench/addin_tables/tables_bench.py \
    --broker "$build/bench/bench-addin-tables-broker" --oxt "$oxt" \
    --addin "$build/dist/RSSZentiq" --soffice /usr/lib/libreoffice/program/soffice
