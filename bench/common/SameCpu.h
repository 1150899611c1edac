#pragma once
// Keeps this process, and every process it starts from then on, on the processor it runs on now.
//
// For benchmarks whose two sides run in turn, one waiting while the other works, and are compared
// by the processor time each uses: on a shared machine the virtual processors run the same work at
// different speeds (a busy neighbour on the same physical core makes one steadily slower than
// another), and a side that lands on a slower one carries that into the ratio. On one processor
// both sides meet the same speed in each round.

#include <sched.h>

namespace kxbench {

// The processor both sides now share, or -1 when the process could not be kept on it (it then
// runs wherever the system puts it, as before).
inline int KeepOnCurrentCpu() {
    const int cpu = ::sched_getcpu();
    if (cpu < 0)
        return -1;
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    return ::sched_setaffinity(0, sizeof set, &set) == 0 ? cpu : -1;
}

}  // namespace kxbench
