#!/usr/bin/env bash
# Decodes a 10,000-row x 25-column gateway list reply (about 2 MB) into a reply message, with
# values the cache shares (repeating) and with values it cannot share (distinct), against the
# same decode written the plain C++ way (form decoding into one string, a TAB split, owned
# strings, equal values shared through a value cache of the same capacity kept across decodes as
# ours is), on one thread and one processor, in interleaved rounds; prints the processor time per
# decode, the load and the ratios (ours over the plain decode; goal at most 1.3). Builds its
# program first (bench/common/build.sh).
#   bench/wire/run.sh [build-dir]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
bin="${1:-build}/bench/bench-wire"
bench/common/build.sh "${1:-build}" bench-wire
[[ -x "$bin" ]] || { echo "build bench-wire first ($bin)" >&2; exit 1; }
# The allocator keeps freed memory instead of handing it back to the system after every decode
# (fresh pages are expensive to touch on these machines); both sides share the setting.
export GLIBC_TUNABLES=glibc.malloc.mmap_threshold=33554432:glibc.malloc.trim_threshold=268435456
exec "$bin"
