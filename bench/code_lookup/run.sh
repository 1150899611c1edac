#!/usr/bin/env bash
# Runs the code-table lookup benchmark and prints its ratio. Builds its program
# first (bench/common/build.sh).
#   bench/code_lookup/run.sh [build-dir]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
bin="${1:-build}/bench/bench-code-lookup"
bench/common/build.sh "${1:-build}" bench-code-lookup
[[ -x "$bin" ]] || { echo "build bench-code-lookup first ($bin)" >&2; exit 1; }
"$bin"
