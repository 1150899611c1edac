#!/usr/bin/python3
"""Reference client for the push benchmark: Python websockets receiving the same stream.

CPU is the whole process's (getrusage of the process, every thread), as the other sides count it.

Usage: python_ws_client.py BASE_URL CA_FILE EVENTS WARMUP
"""

import asyncio
import json
import resource
import ssl
import sys
import time
import urllib.request

import websockets


def process_cpu_ns():
    usage = resource.getrusage(resource.RUSAGE_SELF)
    return int((usage.ru_utime + usage.ru_stime) * 1e9)


def fetch(url, ctx, body=None, cookies=()):
    request = urllib.request.Request(url, data=body, headers={"Cache-Control": "no-cache"})
    if cookies:
        request.add_header("Cookie", "; ".join(cookies))
    with urllib.request.urlopen(request, context=ctx, timeout=10) as reply:
        got = [c.split(";")[0].strip() for c in reply.headers.get_all("Set-Cookie") or []]
        return got, reply.read().decode()


async def main():
    base, ca_file, events, warmup = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
    ctx = ssl.create_default_context(cafile=ca_file)
    login_cookies, _ = fetch(base + "app/login_luma", ctx, b"accountId=bench&password=bench")
    hs_cookies, body = fetch(f"{base}socket.io/1/?clientType=pc&t={int(time.time() * 1000)}", ctx,
                             cookies=login_cookies)
    sid = body.split(":")[0]
    cookies = hs_cookies + [c for c in login_cookies if c.startswith("JSESSIONID")]
    url = "wss" + base[5:] + f"socket.io/1/websocket/{sid}/?clientType=pc"
    delays = []
    received = 0
    cpu_start = 0
    async with websockets.connect(url, ssl=ctx, extra_headers={"Cookie": "; ".join(cookies)},
                                  compression=None, ping_interval=None, max_size=None) as ws:
        async for message in ws:
            for packet in message.split("\ufffd"):
                if not packet.startswith("5:"):
                    continue
                event = json.loads(packet[packet.index("{"):])
                now = time.monotonic_ns()
                received += 1
                if received == warmup:
                    cpu_start = process_cpu_ns()
                if received > warmup:
                    delays.append(now - int(event["args"][0]["body"][7]))
            if received >= events:
                break
        cpu = process_cpu_ns() - cpu_start
    delays.sort()
    median = delays[len(delays) // 2] / 1000
    p99 = delays[min(len(delays) - 1, len(delays) * 99 // 100)] / 1000
    print(f"RESULT python-websockets events={len(delays)} median_us={median:.1f} "
          f"p99_us={p99:.1f} cpu_us_per_event={cpu / 1000 / len(delays):.2f}", flush=True)


asyncio.run(asyncio.wait_for(main(), timeout=120))
