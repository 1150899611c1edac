#!/usr/bin/env bash
# Decodes a 10,000-row x 25-column gateway list reply (about 2 MB) into a reply message, with
# values the cache shares (repeating) and with values it cannot share (distinct), against Python's
# urllib.parse.unquote_plus plus split('\t') of the same bodies; prints the ratios (Python's time
# over ours; the goal is at least 30).
#   bench/wire/run.sh [build-dir]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
cmake --build "$build" --target bench-wire >/dev/null
bin="$build/bench/bench-wire"
tmp=$(mktemp -d)
# The same allocator settings for both sides: keep freed memory instead of handing it back to the
# system after every decode (fresh pages are expensive to touch on these machines).
export GLIBC_TUNABLES=glibc.malloc.mmap_threshold=33554432:glibc.malloc.trim_threshold=268435456
trap 'rm -rf "$tmp"' EXIT

"$bin" --write-bodies="$tmp"
"$bin" --benchmark_repetitions=7 --benchmark_report_aggregates_only=true \
    --benchmark_format=console --benchmark_out="$tmp/cpp.json" --benchmark_out_format=json
/usr/bin/python3 bench/wire/python_reference.py "$tmp/repeating.txt" "$tmp/distinct.txt" | tee "$tmp/py.txt"

/usr/bin/python3 - "$tmp/cpp.json" "$tmp/py.txt" <<'PY'
import json, sys
cpp = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("aggregate_name") == "median":
        name = b["run_name"].split("/")[0].split("_")[-1].lower()
        unit = {"ms": 1e-3, "us": 1e-6, "ns": 1e-9, "s": 1.0}[b["time_unit"]]
        cpp[name] = b["cpu_time"] * unit
py = dict((n, float(t)) for n, t in (l.split() for l in open(sys.argv[2])))
for name in ("repeating", "distinct"):
    print(f"ratio {name}: Python {py[name]*1e3:.2f} ms / ours {cpp[name]*1e3:.2f} ms = {py[name]/cpp[name]:.1f}x")
PY
