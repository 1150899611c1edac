#!/usr/bin/env bash
# The launcher update benchmark: builds a release of 200 files (50 MB of archives) with the release
# builder, serves it with nginx over TLS on loopback (testing/peers/update_server.py) and runs
# bench-launcher-update against it. nginx must be installed (Debian: nginx-light), and curl and
# unzip for the reference side. Everything lives in a temporary folder removed on exit.
#   bench/launcher_update/run.sh [build-dir]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
bin="$build/bench/bench-launcher-update"
bench/common/build.sh "$build" bench-launcher-update
[[ -x "$bin" ]] || { echo "build bench-launcher-update first ($bin)" >&2; exit 1; }
for tool in /usr/sbin/nginx curl unzip sha256sum; do
    command -v "$tool" >/dev/null || { echo "$tool is needed" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/kx-bench-launcher-update-XXXXXX")
server_pid=""
cleanup() {
    if [[ -n "$server_pid" ]]; then
        kill "$server_pid" 2>/dev/null || true
        wait "$server_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

access=20240401731qz-vodarenupdate
/usr/bin/python3 testing/peers/make_test_certs.py "$work/certs" >/dev/null
key=$(/usr/bin/python3 testing/peers/update_release.py keygen "$work/key")
# 200 files of 250 KB that do not compress (random bytes), as libraries and programs mostly
# do not compress much either.
/usr/bin/python3 - "$work" <<'PY'
import json, os, sys
work = sys.argv[1]
files = []
for i in range(200):
    folder = "/" if i < 40 else ("/Screen/" if i < 160 else "/Data/")
    name = f"lib{i:03d}.so" if i < 160 else f"data{i:03d}.dat"
    path = os.path.join(work, "src", f"{i:03d}")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(os.urandom(250 * 1024))
    files.append({"folder": folder, "name": name, "versions": ["2", "0", "0"], "source": path,
                  "mode": 0o755 if i < 40 else 0o644})
json.dump({"header": ["2", "0", "0"], "serial": 2, "files": files},
          open(os.path.join(work, "release.json"), "w"))
PY
/usr/bin/python3 testing/peers/update_release.py build --key "$work/key/release.key" \
    --out "$work/release" <"$work/release.json"
/usr/bin/python3 testing/peers/update_server.py --release "$work/release" --access "$access" \
    --certs "$work/certs" --workers 2 --lifetime 600 >"$work/port" &
server_pid=$!
for _ in $(seq 200); do
    grep -q PORT "$work/port" 2>/dev/null && break
    sleep 0.05
done
port=$(awk '/PORT/ {print $2}' "$work/port")

KX_BENCH_PORT="$port" KX_BENCH_CA="$work/certs/ca.pem" KX_BENCH_KEY="$key" \
    KX_BENCH_RELEASE="$work/release" KX_BENCH_ACCESS="$access" KX_BENCH_WORK="$work" "$bin"
