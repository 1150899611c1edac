#!/usr/bin/env bash
# Runs the order list benchmark offscreen.
#   bench/order_list/run.sh [build-dir]     (default: build)
exec "$(dirname "$0")/../common/run_offscreen.sh" bench-order-list "${1:-build}"
