#!/usr/bin/env bash
# The HTTP benchmark against nginx on loopback: our transfer layer against a libcurl multi peer
# process, in interleaved rounds, with connections kept and with fresh ones on both sides.
#   bench/http/run.sh [build-dir]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
exec bench/common/with_nginx.sh http 'responseParameter=status%09OK%09\n' "${1:-build}"
