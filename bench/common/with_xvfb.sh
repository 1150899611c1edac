#!/usr/bin/env bash
# Runs a command on an X server of its own: Xvfb, started on a free display for the run and
# stopped after it, with a Qt runtime folder that lives only as long as the run. The command gets
# DISPLAY and XDG_RUNTIME_DIR.
#   bench/common/with_xvfb.sh <command> [args...]
set -euo pipefail
command -v Xvfb >/dev/null || { echo "the X server run needs Xvfb: apt-get install xvfb" >&2; exit 1; }
runtime=$(mktemp -d "${TMPDIR:-/tmp}/kx-bench-xvfb-XXXXXX")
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
XDG_RUNTIME_DIR="$runtime" DISPLAY=":$(head -n1 "$runtime/display")" "$@"
