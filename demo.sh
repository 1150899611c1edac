#!/usr/bin/env bash
# The demo: the program against the simulated broker on this machine.
#   ./demo.sh                    install what is missing and build (as ./test.sh does), lay out
#                                build/demo/install from build/dist, start the simulated broker on
#                                127.0.0.1, run the launcher and stop the broker when the program
#                                has ended
#   ./demo.sh layout DIST DEST   only the layout step: DEST becomes a copy of the install folder
#                                DIST with the demo's settings (no build, no broker, no window)
set -euo pipefail
cd "$(dirname "$0")"
repo=$(pwd -P)
python=/usr/bin/python3

# DEST gets DIST's files (a user's folders and settings from an earlier run stay) and the demo's
# settings: no update check, the demo login id saved, order confirmation windows off.
layout() {
    local dist=$1 dest=$2
    [[ -d $dist ]] || { echo "no install folder at $dist" >&2; return 1; }
    mkdir -p "$dest"
    cp -a "$dist/." "$dest/"
    "$python" "$repo/testing/peers/broker/demo_config.py" install "$dest"
}

if [[ ${1:-} == layout ]]; then
    [[ $# -eq 3 ]] || { echo "usage: $0 layout DIST DEST" >&2; exit 2; }
    layout "$2" "$3"
    exit 0
fi
[[ $# -eq 0 ]] || { echo "usage: $0 [layout DIST DEST]" >&2; exit 2; }

source tools/build-common.sh
kx_install_missing
kx_build

demo=$repo/build/demo
install=$demo/install
layout "$repo/build/dist" "$install"

# The broker points the install folder at itself once it listens (its own certificates in
# install/certs, the authority as Data/g-cacert.pem, the addresses in Config/System.ini).
ports=$demo/ports.txt
rm -f "$ports"
"$python" testing/peers/sim_broker.py --demo "$install" --lifetime 86400 --ports-file "$ports" \
    >"$demo/broker.log" 2>&1 &
broker=$!
trap 'kill "$broker" 2>/dev/null || true; wait "$broker" 2>/dev/null || true' EXIT
for _ in $(seq 300); do
    [[ -s $ports ]] && break
    kill -0 "$broker" 2>/dev/null || { cat "$demo/broker.log" >&2; exit 1; }
    sleep 0.1
done
[[ -s $ports ]] || { echo "the simulated broker did not start (see $demo/broker.log)" >&2; exit 1; }
echo "Simulated broker on 127.0.0.1: $(tr '\n' ' ' <"$ports")(log: $demo/broker.log)"

# True while the launcher or the program of this install folder runs (a re-login ends the
# program and starts it again through the launcher).
running() {
    local p exe
    for p in /proc/[0-9]*; do
        exe=$(readlink "$p/exe" 2>/dev/null) || continue
        [[ $exe == "$install/Quorvex Zentiq" || $exe == "$install/VARENDA DodivId" ]] && return 0
    done
    return 1
}

"$install/VARENDA DodivId"
while running; do
    sleep 1
done
echo "The program has ended; the simulated broker stops."
