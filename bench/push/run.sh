#!/usr/bin/env bash
# Push channel benchmark: 1,000 price events a second for 30 s (after 1 s of warm-up) over wss
# from the scripted push server, received by our channel (delay to the notice handler on the UI
# thread), by a minimal Node "ws" client and by a Python websockets client, one after the other
# on the same machine. Prints the three results.
#   bench/push/run.sh [build-dir]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${1:-$root/build}"
peers="$root/testing/peers"
python=/usr/bin/python3
rate=1000
seconds=${KX_PUSH_SECONDS:-30}
warmup=$rate
events=$((rate * seconds + warmup))

[[ -x "$build/bench/bench-push" ]] || { echo "build bench-push first ($build/bench/bench-push)"; exit 1; }
[[ -d "$peers/node_modules/ws" ]] || (cd "$peers" && npm ci --no-audit --no-fund --silent)

work="$(mktemp -d)"
server_pid=""
cleanup() {
    [[ -n "$server_pid" ]] && kill "$server_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
"$python" "$peers/make_test_certs.py" "$work/certs"

start_server() {
    local total=$((seconds + 1))
    "$python" "$peers/push_server.py" --cert "$work/certs/localhost.pem" \
        --key "$work/certs/localhost.key" --lifetime $((total + 60)) \
        --scenario "{\"ws\":[[[\"send\",\"1::\"],[\"stream\",$rate,$total],[\"hold\"]]]}" \
        > "$work/port" &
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

results=()
start_server
KX_PUSH_URL="$url" KX_PUSH_CA="$work/certs/ca.pem" KX_PUSH_EVENTS=$events KX_PUSH_WARMUP=$warmup \
    "$build/bench/bench-push" | tee "$work/ours"
results+=("$(grep '^RESULT' "$work/ours")")
stop_server

start_server
results+=("$(node "$here/node_ws_client.js" "$url" "$work/certs/ca.pem" $events $warmup)")
stop_server

start_server
results+=("$("$python" "$here/python_ws_client.py" "$url" "$work/certs/ca.pem" $events $warmup)")
stop_server

echo
echo "$rate events/s for $seconds s, delay from the server's send to the handler:"
printf '%s\n' "${results[@]}" | sed 's/^RESULT /  /'
echo "(ours: UI-thread CPU per event; the references: their single event-loop thread)"
