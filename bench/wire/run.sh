#!/usr/bin/env bash
# Decodes a 10,000-row x 25-column gateway list reply (about 2 MB) into a reply message, with
# values the cache shares (repeating) and with values it cannot share (distinct), against Python
# decoding the same bodies into the same message (unquote_plus, split, the header fields and the
# list's rows keyed by column, equal values shared), in interleaved rounds; prints the
# ratios (Python's time over ours; the goal is at least 30). Builds its program first
# (bench/common/build.sh).
#   bench/wire/run.sh [build-dir]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
bin="${1:-build}/bench/bench-wire"
bench/common/build.sh "${1:-build}" bench-wire
[[ -x "$bin" ]] || { echo "build bench-wire first ($bin)" >&2; exit 1; }
tmp=$(mktemp -d "${TMPDIR:-/tmp}/kx-bench-wire-XXXXXX")
trap 'rm -rf "$tmp"' EXIT
# The same allocator settings for both sides: keep freed memory instead of handing it back to the
# system after every decode (fresh pages are expensive to touch on these machines).
export GLIBC_TUNABLES=glibc.malloc.mmap_threshold=33554432:glibc.malloc.trim_threshold=268435456
export PYTHONDONTWRITEBYTECODE=1

"$bin" --write-bodies="$tmp"
"$bin" --bodies="$tmp"
