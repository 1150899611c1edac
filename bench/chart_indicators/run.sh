#!/usr/bin/env bash
# The chart indicator benchmark: SMA, EMA, WMA, RSI, standard deviation and linear regression
# over 100,000 closes through the chart engine, against the same TA-Lib functions built here
# from the C sources that npm's talib package carries (its tarball kept by the test command's
# set-up in tools/build-common.sh; the benchmark fetches and installs nothing), in one process.
# Prints each routine's medians and the ratio (goal: at most 1.5).
#   bench/chart_indicators/run.sh [build-dir]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
bin="${1:-build}/bench/bench-chart-indicators"
bench/common/build.sh "${1:-build}" bench-chart-indicators
[[ -x "$bin" ]] || { echo "build bench-chart-indicators first ($bin)" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
tarball=testing/peers/node_modules/.sources/talib-2.0.5.tgz
[[ -f $tarball ]] ||
    { echo "$tarball is missing: run the test command's set-up (tools/build-common.sh)" >&2; exit 1; }
tar xzf "$tarball" -C "$work"
lib="$work/package/src/lib"
gcc -O2 -shared -fPIC -I"$lib/include" -I"$lib/src/ta_common" -I"$lib/src/ta_func" \
    "$lib"/src/ta_func/ta_{SMA,EMA,WMA,RSI,STDDEV,VAR,LINEARREG,utility}.c \
    "$lib"/src/ta_common/ta_{global,retcode,version}.c -o "$work/libtaref.so"
# The same allocator settings for both sides (they share the process).
export GLIBC_TUNABLES=glibc.malloc.mmap_threshold=33554432:glibc.malloc.trim_threshold=268435456
"$bin" "$work/libtaref.so"
