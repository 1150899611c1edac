#!/usr/bin/env bash
# Runs the add-in order benchmark offscreen: the program against the simulated broker, a headless
# Calc with the extension and the add-in process, and the plain channel client
# (bench-addin-orders-reference), every process on one processor (about 3 minutes: the program
# sends one order a 600 ms, 200 orders in all). Prints the ratio against its goal and the load.
#   bench/addin_orders/run.sh [build-dir]     (default: build)
exec "$(dirname "$0")/../common/run_offscreen.sh" bench-addin-orders "${1:-build}"
