#!/usr/bin/env bash
# The HTTP benchmark (our transfer layer against curl --parallel) against nginx on loopback.
#   bench/http/run.sh [build-dir]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
exec bench/common/with_nginx.sh http 'responseParameter=status%09OK%09\n' "${1:-build}"
