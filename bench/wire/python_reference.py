"""Python's side of the wire benchmark: the same reply bodies decoded into the same message.

Each decode does what the agent's parse does: unquote_plus of the body, split('\\t'), the header
fields up to "iteratorBase" into a dict, and the list it names ("orderList,25,10000": name,
columns, rows) into rows that map each column name to its value; values pass through a cache
that shares equal texts, as the agent's value cache does.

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
    parts = text.split("\t")
    cache = {}
    shared = cache.setdefault
    message = {}
    i = 0
    while i + 1 < len(parts) and parts[i] != "iteratorBase":
        message[parts[i]] = shared(parts[i + 1], parts[i + 1])
        i += 2
    if i + 1 < len(parts):
        name, columns, rows = parts[i + 1].split(",")
        columns, rows = int(columns), int(rows)
        names = parts[i + 2:i + 2 + columns]
        start = i + 2 + columns
        message[name] = [
            {names[c]: shared(v, v) for c, v in enumerate(parts[start + r * columns:start + (r + 1) * columns])}
            for r in range(rows)
        ]
    return message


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
