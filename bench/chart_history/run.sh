#!/usr/bin/env bash
# The chart history benchmark against the simulated broker on loopback (certificates of its own,
# made for the run): the chart service loading a four-page one-minute chart and a 3,000-bar daily
# file, against libcurl's easy interface fetching the same five files. Builds its program
# first (bench/common/build.sh).
#   bench/chart_history/run.sh [build-dir]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
bin="${1:-build}/bench/bench-chart-history"
bench/common/build.sh "${1:-build}" bench-chart-history
[[ -x "$bin" ]] || { echo "build bench-chart-history first ($bin)" >&2; exit 1; }
python=/usr/bin/python3
[[ -x "$python" ]] || python=python3
dir=$(mktemp -d "${TMPDIR:-/tmp}/kx-chart-history-XXXXXX")
broker=
cleanup() {
    [[ -n "$broker" ]] && kill "$broker" 2>/dev/null && wait "$broker" 2>/dev/null
    rm -rf "$dir"
}
trap cleanup EXIT
"$python" -c 'import sys; sys.path.insert(0, "testing/peers"); import peerlib; peerlib.make_certs(sys.argv[1])' "$dir"
"$python" testing/peers/sim_broker.py --cert "$dir/localhost.pem" --key "$dir/localhost.key" \
    --ports-file "$dir/ports.txt" --lifetime 600 > "$dir/broker.out" &
broker=$!
for _ in $(seq 100); do [[ -s "$dir/ports.txt" ]] && break; sleep 0.1; done
port=$(awk '$1 == "gateway" { print $2 }' "$dir/ports.txt")
[[ -n "$port" ]] || { echo "the simulated broker did not start" >&2; exit 1; }
# The same allocator settings for both sides.
export GLIBC_TUNABLES=glibc.malloc.mmap_threshold=33554432:glibc.malloc.trim_threshold=268435456
export KX_BENCH_BASE_URL="https://localhost:$port/hist" KX_BENCH_CA="$dir/ca.pem"
runtime="$dir/runtime"
mkdir -m 700 "$runtime"
XDG_RUNTIME_DIR="$runtime" QT_QPA_PLATFORM=offscreen "$bin"
