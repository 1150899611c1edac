#!/usr/bin/env bash
# Runs the order groups benchmark offscreen.
#   bench/order_groups/run.sh [build-dir]     (default: build)
exec "$(dirname "$0")/../common/run_offscreen.sh" bench-order-groups "${1:-build}"
