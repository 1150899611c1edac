#!/usr/bin/env bash
# From the launcher's start to the first painted price of each screen the demo layout opens at
# start-up (rate board, rate panel, order entry), as a user meets it: the launcher started as a
# process, with its start delay, against the simulated broker on 127.0.0.1, on an X server
# (Xvfb, started for the run on a free display and stopped after it). There is no reference: the
# goals are times (launcher to the first price at most 1.8 s, 1.0 s of it the launcher's start
# delay; every screen priced within 1 s of the main window). See launcher_price.py.
#   bench/launcher_price/run.sh [build-dir] [rounds]     (default: build, 5 rounds)
# Builds the install image (every file of build/dist) and the benchmark's two libraries first.
set -euo pipefail
export PYTHONDONTWRITEBYTECODE=1
cd "$(dirname "$0")/../.."
build="${1:-build}"
rounds="${2:-5}"
command -v xdotool >/dev/null || { echo "xdotool is needed: apt-get install xdotool" >&2; exit 1; }
[[ -f "$build/CMakeCache.txt" ]] ||
    { echo "$build is not a configured build folder (./test.sh makes build/)" >&2; exit 1; }
# The install image's files, whatever builds them (ninja names them by their paths).
mapfile -t image < <(ninja -C "$build" -t targets all | sed -n 's/^\(dist\/[^:]*\): .*/\1/p')
bench/common/build.sh "$build" dist_resources "${image[@]}" bench-launcher-price-preload \
    bench-launcher-price-probe
bench/common/with_xvfb.sh \
    /usr/bin/python3 bench/launcher_price/launcher_price.py --repo . --build "$build" \
    --rounds "$rounds" ${KX_BENCH_VERBOSE:+--verbose}
