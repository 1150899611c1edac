#!/usr/bin/env bash
# The agent benchmark (our gateway agent against curl --parallel) against nginx on loopback,
# which answers every path with one fixed, valid reply.
#   bench/agent/run.sh [build-dir]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
reply='responseParameter=status%09OK%09responseDateTime%0920261214093000000%09iteratorBase%09errorInfoList%2C3%2C0%09errorLevelType%09errorCode%09errorMessage%09result%09accepted%09orderNo%0912345'
exec bench/common/with_nginx.sh agent "$reply" "${1:-build}"
