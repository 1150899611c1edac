#!/usr/bin/env bash
# The demo: the program against the simulated broker on this machine.
#   ./demo.sh                    install what is missing (as ./test.sh does, and the desktop's
#                                opener with a PDF viewer for the agreement documents) and build,
#                                lay out build/demo/install from build/dist (keeping the settings
#                                the program saved there), start the simulated broker on
#                                127.0.0.1 with the state the last run left (the demo customer's
#                                portfolio on a first run), run the launcher and stop the broker
#                                when the program has ended (it saves its state for the next run)
#   ./demo.sh layout DIST DEST   only the layout step: DEST becomes a copy of the install folder
#                                DIST with the demo's settings (no build, no broker, no window)
#   ./demo.sh end-session [ID]   while a demo runs: the broker ends the sessions of login ID
#                                (default zq100001), so the program asks for a new login
#   ./demo.sh reset              as ./demo.sh, but the simulated broker starts afresh: the state
#                                the last runs left in build/demo/broker-state is dropped
#   ./demo.sh update             as ./demo.sh, but the launcher finds a new release on an update
#                                server on 127.0.0.1 (every file of the build again, the launcher
#                                among them): it downloads and installs it with its progress bar,
#                                hands over to the restart tool, which swaps in the new launcher,
#                                and the program starts
set -euo pipefail
cd "$(dirname "$0")"
repo=$(pwd -P)
python=/usr/bin/python3

# Files and folders of an install folder that the program writes while it runs: the user's saved
# login id, password and proxy, per-user folders and logs. The build ships none of them, so one
# found in DIST was left there by a program run from DIST itself; it is never copied.
program_files=(Config/CommInfo.ini User log)
# Shipped defaults the program also writes (the settings of a user without settings of their
# own): a first layout takes DIST's copy, later ones keep the user's.
user_files=(Data/MainEnv.ini)

# DEST gets DIST's files and the demo's settings: no update check, the demo login id saved, order
# confirmation and receipt windows on. What the program wrote into DEST on an earlier run is never replaced
# by the built copy, and what a program run from DIST wrote there never reaches DEST.
layout() {
    local dist=$1 dest=$2 name
    [[ -d $dist ]] || { echo "no install folder at $dist" >&2; return 1; }
    mkdir -p "$dest"
    local skip=()
    for name in "${program_files[@]}"; do
        skip+=("--exclude=./$name")
    done
    for name in "${user_files[@]}"; do
        [[ -e $dest/$name || -L $dest/$name ]] && skip+=("--exclude=./$name")
    done
    tar -C "$dist" --anchored "${skip[@]}" -cf - . | tar -C "$dest" -xpf -
    "$python" "$repo/testing/peers/broker/demo_config.py" install "$dest"
}

if [[ ${1:-} == layout ]]; then
    [[ $# -eq 3 ]] || { echo "usage: $0 layout DIST DEST" >&2; exit 2; }
    layout "$2" "$3"
    exit 0
fi
demo=$repo/build/demo
install=$demo/install
ports=$demo/ports.txt

if [[ ${1:-} == end-session ]]; then
    [[ -s $ports ]] || { echo "no demo is running" >&2; exit 1; }
    # The login id travels as a JSON value, never inside a shell command or a URL.
    "$python" - "$(awk '$1 == "gateway" {print $2}' "$ports")" "${2:-zq100001}" \
        "$install/Data/g-cacert.pem" <<'PY'
import json, ssl, sys, urllib.request
port, login_id, ca = int(sys.argv[1]), sys.argv[2], sys.argv[3]
request = urllib.request.Request(f"https://localhost:{port}/admin/drop-session",
                                 data=json.dumps({"loginId": login_id}).encode("utf-8"))
with urllib.request.urlopen(request, context=ssl.create_default_context(cafile=ca),
                            timeout=10) as reply:
    print(reply.read().decode("utf-8"))
PY
    exit 0
fi
update=no
reset=no
if [[ ${1:-} == update && $# -eq 1 ]]; then
    update=yes
    shift
elif [[ ${1:-} == reset && $# -eq 1 ]]; then
    reset=yes
    shift
fi
[[ $# -eq 0 ]] || {
    echo "usage: $0 [layout DIST DEST | end-session [ID] | reset | update]" >&2
    exit 2
}

source tools/build-common.sh
kx_install_missing
kx_install_demo
kx_build

layout "$repo/build/dist" "$install"

# The broker's state (orders, positions, executions, cash) from one run to the next.
state=$demo/broker-state
[[ $reset == yes ]] && rm -f "$state"
# The agreement documents open in the PDF viewer installed above, unless the user chose another
# (the user's own mimeapps.list comes before this folder).
"$python" testing/peers/broker/demo_config.py pdf-handler "$demo/xdg"
export XDG_CONFIG_DIRS="$demo/xdg:${XDG_CONFIG_DIRS:-/etc/xdg}"

# The broker points the install folder at itself once it listens (its own certificates in
# install/certs, the authority as Data/g-cacert.pem, the addresses in Config/System.ini).
rm -f "$ports"
"$python" testing/peers/sim_broker.py --demo "$install" --lifetime 86400 --ports-file "$ports" \
    --state "$state" >"$demo/broker.log" 2>&1 &
broker=$!
updater=""
stop_servers() {
    for pid in $broker $updater; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -f "$ports"
}
trap stop_servers EXIT
for _ in $(seq 300); do
    [[ -s $ports ]] && break
    kill -0 "$broker" 2>/dev/null || { cat "$demo/broker.log" >&2; exit 1; }
    sleep 0.1
done
[[ -s $ports ]] || { echo "the simulated broker did not start (see $demo/broker.log)" >&2; exit 1; }
echo "Simulated broker on 127.0.0.1: $(tr '\n' ' ' <"$ports")(log: $demo/broker.log)"

if [[ $update == yes ]]; then
    # A new release on an update server that speaks TLS with the broker's certificate, which
    # the install trusts; the install's update check points at it.
    key=$("$python" testing/peers/update_demo.py prepare "$repo/build/dist" "$install" \
        "$demo/update")
    rm -f "$demo/update.log"
    "$python" testing/peers/update_server.py --release "$demo/update/release" \
        --access 20240401731qz-vodarenupdate --certs "$install/certs" --lifetime 3600 \
        --log "$demo/update-requests.log" >"$demo/update.log" 2>&1 &
    updater=$!
    for _ in $(seq 300); do
        grep -q '^PORT ' "$demo/update.log" 2>/dev/null && break
        kill -0 "$updater" 2>/dev/null || { cat "$demo/update.log" >&2; exit 1; }
        sleep 0.1
    done
    port=$(awk '$1 == "PORT" {print $2; exit}' "$demo/update.log")
    [[ -n $port ]] || { echo "the update server did not start (see $demo/update.log)" >&2; exit 1; }
    "$python" testing/peers/update_demo.py point "$install" "$port" "$key"
    echo "Update server on 127.0.0.1:$port (requests: $demo/update-requests.log)"
fi

# True while the launcher or the program of this install folder runs (a re-login ends the
# program and starts it again through the launcher).
running() {
    local p exe
    for p in /proc/[0-9]*; do
        exe=$(readlink "$p/exe" 2>/dev/null) || continue
        [[ $exe == "$install/Quorvex Zentiq" || $exe == "$install/VARENDA DodivId" ||
            $exe == "$install/VARENDA VodazarEv" ]] && return 0
    done
    return 1
}

"$install/VARENDA DodivId"
while running; do
    sleep 1
done
echo "The program has ended; the simulated broker stops."
