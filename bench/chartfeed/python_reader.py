#!/usr/bin/python3
"""Reference for the chart feed benchmark: an asyncio reader that frames the feed.

  python_reader.py PORT COUNT
Connects to 127.0.0.1:PORT, sends a 128-byte login, then reads messages (4-digit length, type,
fields, line feed) until COUNT real-data notices have arrived. Prints "seconds <t>" (wall time)
and "cpu <t>" (this whole process's CPU time, every thread), both measured from the connect to
the last notice.
"""

import asyncio
import sys
import time

NOTICE_TYPES = (b"211", b"231", b"241", b"251")


async def main(port, count):
    start = time.perf_counter()
    start_cpu = time.process_time()
    reader, writer = await asyncio.open_connection("127.0.0.1", port)
    writer.write(b"0128CON" + b" " * 120 + b"\n")
    await writer.drain()
    notices = 0
    while notices < count:
        head = await reader.readexactly(4)
        length = int(head)
        if length < 7:
            raise ValueError(f"invalid message size {length}")
        body = await reader.readexactly(length - 4)
        if body[:3] in NOTICE_TYPES:
            notices += 1
    elapsed = time.perf_counter() - start
    cpu = time.process_time() - start_cpu
    writer.close()
    print(f"seconds {elapsed:.6f}", flush=True)
    print(f"cpu {cpu:.6f}", flush=True)


if __name__ == "__main__":
    asyncio.run(main(int(sys.argv[1]), int(sys.argv[2])))
