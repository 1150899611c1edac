#!/usr/bin/env bash
# Runs the rate board benchmark on both platforms, one after the other: offscreen, where a paint
# is flushed to memory and goes nowhere, then on an X server (Xvfb, started for the run on a free
# display and stopped after it), where each paint is flushed to the server as on a desktop. The
# painted figures' goal is the X server's.
#   bench/rate_board/run.sh [build-dir]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build}"
echo "== offscreen platform =="
bench/common/run_offscreen.sh bench-rate-board "$build"
command -v Xvfb >/dev/null || { echo "the X server run needs Xvfb: apt-get install xvfb" >&2; exit 1; }
runtime=$(mktemp -d "${TMPDIR:-/tmp}/kx-bench-rate-board-XXXXXX")
xpid=""
cleanup() {
    [[ -n "$xpid" ]] && kill "$xpid" 2>/dev/null && wait "$xpid" 2>/dev/null
    rm -rf "$runtime"
}
trap cleanup EXIT
# Xvfb picks a free display and writes its number to the given descriptor once it listens.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$runtime/display" 2>"$runtime/xvfb.log" &
xpid=$!
for _ in $(seq 100); do
    [[ -s "$runtime/display" ]] && break
    sleep 0.1
done
[[ -s "$runtime/display" ]] || { echo "Xvfb did not start:" >&2; cat "$runtime/xvfb.log" >&2; exit 1; }
display=":$(head -n1 "$runtime/display")"
echo "== X server (Xvfb $display) =="
XDG_RUNTIME_DIR="$runtime" QT_QPA_PLATFORM=xcb DISPLAY="$display" "$build/bench/bench-rate-board"
