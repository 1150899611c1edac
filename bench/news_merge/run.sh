#!/usr/bin/env bash
# Runs the news merge benchmark.
#   bench/news_merge/run.sh [build-dir]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
bin="${1:-build}/bench/bench-news-merge"
bench/common/build.sh "${1:-build}" bench-news-merge
[[ -x "$bin" ]] || { echo "build bench-news-merge first ($bin)" >&2; exit 1; }
exec "$bin"
