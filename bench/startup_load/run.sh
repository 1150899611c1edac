#!/usr/bin/env bash
# The start-up load benchmark (our ten synchronous start-up requests against one libcurl easy
# handle sending the same bodies, in interleaved rounds) against the simulated broker, which the
# benchmark starts on 127.0.0.1 itself. Builds its program first (the build folder
# configured with -DPython3_EXECUTABLE=/usr/bin/python3: the broker needs Debian's
# python3-websockets).
#   bench/startup_load/run.sh [build-dir]     (default: build)
set -euo pipefail
# The simulated broker's modules leave no compiled copies in the tree.
export PYTHONDONTWRITEBYTECODE=1
cd "$(dirname "$0")/../.."
build="${1:-build}"
bench/common/build.sh "$build" bench-startup-load
[[ -x "$build/bench/bench-startup-load" ]] ||
    { echo "build bench-startup-load first ($build/bench/bench-startup-load)"; exit 1; }
# Qt's runtime folder lives only as long as the run.
runtime=$(mktemp -d "${TMPDIR:-/tmp}/kx-bench-startup-load-XXXXXX")
trap 'rm -rf "$runtime"' EXIT
XDG_RUNTIME_DIR="$runtime" "$build/bench/bench-startup-load"
