#!/usr/bin/env bash
# Prints how much compile time each build folder's last build took, from Ninja's .ninja_log: the
# sum of every step's duration in minutes (what the build costs in CPU-minutes when the machine was
# not oversubscribed), the number of steps, and the share of the test programs' steps.
#   tools/build-minutes.sh build [build-asan ...]
# A step rebuilt later counts once, with its last duration; a step with several outputs counts once.
set -euo pipefail
for dir in "$@"; do
    log=$dir/.ninja_log
    if [[ ! -f $log ]]; then
        echo "$dir: no .ninja_log (not built yet)"
        continue
    fi
    awk -v dir="$dir" '
        /^#/ { next }
        { last[$4] = $1 " " $2 " " $5 }
        END {
            for (out in last) {
                split(last[out], f, " ")
                step = last[out]
                if (step in seen) continue
                seen[step] = 1
                ms = f[2] - f[1]
                total += ms; steps++
                if (out ~ /-tests\.dir\//) tests += ms
            }
            printf "%s: %.1f compile minutes in %d steps (test programs %.1f)\n",
                dir, total / 60000, steps, tests / 60000
        }' "$log"
done
