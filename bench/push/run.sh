#!/usr/bin/env bash
# Push channel benchmark: 1,000 price events a second over wss from the scripted push server,
# received by our channel (delay to the notice handler on the UI thread), by a minimal Node "ws"
# client and by a Python websockets client, in interleaved rounds (ours, Node, Python, ours, ...),
# each round a fresh server and KX_PUSH_SECONDS (default 3) of counted events after half a second
# of warm-up. CPU is the whole process's on every side (getrusage). Prints min, median and max of
# each side and the ratios of the medians. Builds bench-push first and installs
# nothing: the test command installs the Node peers.
#   bench/push/run.sh [build-dir]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${1:-$root/build}"
peers="$root/testing/peers"
python=/usr/bin/python3
rate=1000
seconds=${KX_PUSH_SECONDS:-3}
rounds=${KX_PUSH_ROUNDS:-3}
warmup=$((rate / 2))
events=$((rate * seconds + warmup))

"$root/bench/common/build.sh" "$build" bench-push
[[ -x "$build/bench/bench-push" ]] || { echo "build bench-push first ($build/bench/bench-push)" >&2; exit 1; }
[[ -d "$peers/node_modules/ws" ]] ||
    { echo "the Node test peers are not installed (./test.sh installs them)" >&2; exit 1; }

work="$(mktemp -d "${TMPDIR:-/tmp}/kx-bench-push-XXXXXX")"
server_pid=""
cleanup() {
    if [[ -n "$server_pid" ]]; then
        kill "$server_pid" 2>/dev/null || true
        wait "$server_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
"$python" "$peers/make_test_certs.py" "$work/certs" >/dev/null

start_server() {
    local total=$((seconds + 1))
    : >"$work/port"
    PYTHONDONTWRITEBYTECODE=1 "$python" "$peers/push_server.py" \
        --cert "$work/certs/localhost.pem" --key "$work/certs/localhost.key" \
        --lifetime $((total + 60)) \
        --scenario "{\"ws\":[[[\"send\",\"1::\"],[\"stream\",$rate,$total],[\"hold\"]]]}" \
        >"$work/port" &
    server_pid=$!
    for _ in $(seq 100); do
        grep -q PORT "$work/port" 2>/dev/null && break
        sleep 0.05
    done
    url="https://localhost:$(awk '/PORT/ {print $2}' "$work/port")/push/"
}
stop_server() {
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
    server_pid=""
}

: >"$work/results"
for round in $(seq "$rounds"); do
    start_server
    KX_PUSH_URL="$url" KX_PUSH_CA="$work/certs/ca.pem" KX_PUSH_EVENTS=$events \
        KX_PUSH_WARMUP=$warmup "$build/bench/bench-push" | grep '^RESULT' | tee -a "$work/results"
    stop_server

    start_server
    node "$here/node_ws_client.js" "$url" "$work/certs/ca.pem" $events $warmup |
        tee -a "$work/results"
    stop_server

    start_server
    PYTHONDONTWRITEBYTECODE=1 "$python" "$here/python_ws_client.py" "$url" "$work/certs/ca.pem" \
        $events $warmup | tee -a "$work/results"
    stop_server
done

echo
echo "$rate events/s, $rounds interleaved rounds of $seconds s each (ours, node-ws, python-websockets, ...):"
"$python" - "$work/results" <<'PY'
import statistics, sys
sides = {}
for line in open(sys.argv[1]):
    words = line.split()
    if not words or words[0] != "RESULT":
        continue
    figures = dict(w.split("=") for w in words[2:])
    sides.setdefault(words[1], []).append(figures)
labels = [("median_us", "delay median, us"), ("p99_us", "delay p99, us"),
          ("cpu_us_per_event", "whole-process CPU per event, us")]
medians = {}
for key, label in labels:
    print(f"  {label}:")
    for side, runs in sides.items():
        values = sorted(float(r[key]) for r in runs)
        medians[(side, key)] = statistics.median(values)
        print(f"    {side:18} min {values[0]:9.2f}  median {medians[(side, key)]:9.2f}  "
              f"max {values[-1]:9.2f}")
for key, label in labels:
    for other in ("node-ws", "python-websockets"):
        if ("ours", key) in medians and (other, key) in medians and medians[(other, key)] > 0:
            print(f"  ratio of medians ours/{other}, {label}: "
                  f"{medians[('ours', key)] / medians[(other, key)]:.2f}")
PY
