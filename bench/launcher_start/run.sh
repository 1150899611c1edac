#!/usr/bin/env bash
# The launcher start benchmark: the start-up window's update run with a current install (equal
# headers) against libcurl in the same process fetching the same four files (maintenance.dat,
# Version.zip, the manifest and its signature) over one fresh connection, both on the same thread
# over the same span, in interleaved rounds against the same nginx update server over TLS; then,
# for information, the window's whole start (its making to the program's start, start delays at
# zero). The benchmark makes its release, install and server itself
# (testing/peers/update_release.py and update_server.py; nginx-light must be installed). Prints
# both medians and the ratio (goal: at most 1.5).
#   bench/launcher_start/run.sh [build-dir]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build}"
bin="$build/bench/bench-launcher-start"
bench/common/build.sh "$build" bench-launcher-start
[[ -x "$bin" ]] || { echo "build bench-launcher-start first ($bin)" >&2; exit 1; }
[[ -x /usr/sbin/nginx ]] || { echo "nginx is needed: apt-get install nginx-light" >&2; exit 1; }
runtime="$(mktemp -d)"
trap 'rm -rf "$runtime"' EXIT
XDG_RUNTIME_DIR="$runtime" QT_QPA_PLATFORM=offscreen "$bin"
