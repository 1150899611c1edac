#!/usr/bin/env bash
# Runs one Qt benchmark program offscreen, with a Qt runtime folder that lives only as long as the
# run. Builds the program first (bench/common/build.sh): the benchmarks are not part of the
# default build.
#   bench/common/run_offscreen.sh <program> [build-dir]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
program=$1
bin="${2:-build}/bench/$program"
bench/common/build.sh "${2:-build}" "$program"
[[ -x "$bin" ]] || { echo "build $program first ($bin)" >&2; exit 1; }
runtime=$(mktemp -d "${TMPDIR:-/tmp}/kx-$program-XXXXXX")
trap 'rm -rf "$runtime"' EXIT
XDG_RUNTIME_DIR="$runtime" QT_QPA_PLATFORM=offscreen "$bin"
