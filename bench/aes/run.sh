#!/usr/bin/env bash
# Runs the AES benchmark twice: with OpenSSL limited to its table-driven code (AES-NI and the
# SSSE3 vector-permute code masked off, the fair comparison with our table-driven cipher), and
# as is (AES-NI, for information). Builds its program first (bench/common/build.sh).
#   bench/aes/run.sh [build-dir]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
bin="$build/bench/bench-aes"
bench/common/build.sh "$build" bench-aes
[[ -x "$bin" ]] || { echo "build bench-aes first ($bin)" >&2; exit 1; }
tmp=$(mktemp -d "${TMPDIR:-/tmp}/kx-bench-aes-XXXXXX")
trap 'rm -rf "$tmp"' EXIT

echo "== OpenSSL table-driven (OPENSSL_ia32cap=~0x200020200000000)"
OPENSSL_ia32cap="~0x200020200000000" "$bin" | tee "$tmp/table"
echo
echo "== OpenSSL as is (AES-NI)"
"$bin" | tee "$tmp/ni"
echo
echo "Summary:"
echo "  table-driven OpenSSL: $(grep 'ratio' "$tmp/table")"
echo "  AES-NI OpenSSL:       $(grep 'ratio' "$tmp/ni")"
