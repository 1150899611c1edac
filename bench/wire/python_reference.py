"""Python's side of the wire benchmark: unquote_plus and split('\\t') of the same reply bodies.

  python_reference.py DIR
Reads the bodies DIR/repeating.txt and DIR/distinct.txt, then serves rounds told on standard
input, one a line: "<name> <count>" decodes that body <count> times and answers one line with the
CPU time per decode in seconds, counted for the whole process (every thread).
"""

import sys
import time
import urllib.parse


def decode(body: str):
    text = urllib.parse.unquote_plus(body[len("responseParameter="):])
    return text.split("\t")


def main(folder):
    bodies = {}
    for name in ("repeating", "distinct"):
        with open(f"{folder}/{name}.txt", encoding="ascii") as f:
            bodies[name] = f.read()
    for line in sys.stdin:
        name, count = line.split()
        count = int(count)
        start = time.process_time()
        for _ in range(count):
            decode(bodies[name])
        print(f"{(time.process_time() - start) / count:.9f}", flush=True)


if __name__ == "__main__":
    main(sys.argv[1])
