#!/usr/bin/env bash
# Builds benchmark programs, and whatever they need that is not built yet, in a configured build
# folder. The benchmarks are left out of the default build (the test command does not compile
# them), so each run script builds its own program first; the build's messages go to standard
# error, so that a script's standard output stays its results.
#   bench/common/build.sh <build-dir> <target...>
# KX_BUILD_JOBS sets how many compile jobs run at once (default: the number of processors).
set -euo pipefail
build=$1
shift
[[ -f "$build/CMakeCache.txt" ]] ||
    { echo "$build is not a configured build folder (./test.sh makes build/)" >&2; exit 1; }
cmake --build "$build" --target "$@" -j "${KX_BUILD_JOBS:-$(nproc)}" >&2
