#!/usr/bin/env bash
# Runs the order msg popup benchmark offscreen.
#   bench/order_msg_popup/run.sh [build-dir]     (default: build)
exec "$(dirname "$0")/../common/run_offscreen.sh" bench-order-msg-popup "${1:-build}"
