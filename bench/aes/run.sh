#!/usr/bin/env bash
# Runs the AES benchmark twice: with OpenSSL limited to its table-driven code (AES-NI and the
# SSSE3 vector-permute code masked off, the fair comparison with our table-driven cipher), and
# as is (AES-NI, for information).
#   bench/aes/run.sh [build-dir]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
cmake --build "$build" --target bench-aes >/dev/null
bin="$build/bench/bench-aes"

echo "== OpenSSL table-driven (OPENSSL_ia32cap=~0x200020200000000)"
OPENSSL_ia32cap="~0x200020200000000" "$bin" --benchmark_report_aggregates_only=true | tee /tmp/bench-aes-table.$$ 
echo
echo "== OpenSSL as is (AES-NI)"
"$bin" --benchmark_report_aggregates_only=true | tee /tmp/bench-aes-ni.$$
echo
echo "Summary:"
echo "  table-driven OpenSSL: $(grep '^ratio' /tmp/bench-aes-table.$$)"
echo "  AES-NI OpenSSL:       $(grep '^ratio' /tmp/bench-aes-ni.$$)"
rm -f /tmp/bench-aes-table.$$ /tmp/bench-aes-ni.$$
