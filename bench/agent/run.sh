#!/usr/bin/env bash
# The agent benchmark against nginx on loopback, which answers every path with one fixed, valid
# reply: our gateway agent against a libcurl multi peer process, in interleaved rounds, both
# keeping their connections.
#   bench/agent/run.sh [build-dir]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
reply='responseParameter=status%09OK%09responseDateTime%0920261214093000000%09iteratorBase%09errorInfoList%2C3%2C0%09errorLevelType%09errorCode%09errorMessage%09result%09accepted%09orderNo%0912345'
export KX_BENCH_REPLY=$reply
exec bench/common/with_nginx.sh agent "$reply" "${1:-build}"
