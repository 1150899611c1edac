"""Python's side of the wire benchmark: unquote_plus and split('\\t') of the same reply bodies.

Prints one line per body: "<name> <median seconds>".
"""

import statistics
import sys
import time
import urllib.parse


def decode(body: str):
    text = urllib.parse.unquote_plus(body[len("responseParameter="):])
    return text.split("\t")


def main(paths):
    for path in paths:
        with open(path, encoding="ascii") as f:
            body = f.read()
        for _ in range(3):  # warm up
            decode(body)
        times = []
        for _ in range(15):
            start = time.process_time()
            decode(body)
            times.append(time.process_time() - start)
        name = path.rsplit("/", 1)[-1].split(".")[0]
        print(f"{name} {statistics.median(times):.6f}")


if __name__ == "__main__":
    main(sys.argv[1:])
