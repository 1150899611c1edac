#!/usr/bin/env bash
# The start-up load benchmark (our ten synchronous start-up requests against one libcurl easy
# handle sending the same bodies) against the simulated broker, which the benchmark starts on
# 127.0.0.1 itself. The build must be configured with -DPython3_EXECUTABLE=/usr/bin/python3
# (the broker needs Debian's python3-websockets).
#   bench/startup_load/run.sh [build-dir]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build}"
[[ -x "$build/bench/bench-startup-load" ]] ||
    { echo "build bench-startup-load first ($build/bench/bench-startup-load)"; exit 1; }
exec "$build/bench/bench-startup-load"
