#!/usr/bin/python3
"""Decodes a reply-area dump of kx-addin-client with the independent layout decoder.

  decode_reply.py PEERS_DIR WHAT FILE [DISPTYPE]

WHAT names the reply: a request kind (20 to 31, 98, 99, "order" for the order
replies of kinds 2 to 7, "head" for a head alone) or "real" for a real-time record. Prints
"key=value" lines: the head's status, errorCode and errorMessage where the reply has a head,
"count", and the fields of the first and the last row as first.<field> and last.<field>.
A layout fault prints "error=<text>" and exits with status 1.
"""

import sys

sys.path.insert(0, sys.argv[1])
import addin_layout as L  # noqa: E402

HEAD = L.HEAD_SIZE
LISTS = {"24": "history", "25": "execution", "28": "dailybar", "29": "chart", "99": "price"}
DETAIL = {"0": "contract", "1": "detail", "2": "detail", "3": "status"}
SYNC = {"21": "master", "22": "order", "23": "position", "30": "relay", "98": "master"}


def emit(prefix, row):
    for key, value in row.items():
        print("%s.%s=%s" % (prefix, key, str(value).replace("\r\n", "\\n")))


def emit_list(name, data):
    count, rows = L.decode_list(name, data)
    print("count=%d" % count)
    if rows:
        emit("first", rows[0])
        emit("last", rows[-1])


def main():
    what, path = sys.argv[2], sys.argv[3]
    data = open(path, "rb").read()
    data += bytes(max(0, 2 * 1024 * 1024 - len(data)))
    if what == "real":
        emit("first", L.decode_row("price", data[:245]))
        return
    if what == "20":
        emit("first", L.decode_row("account", data[:211]))
        return
    if what in SYNC:
        emit_list(SYNC[what], data)
        return
    for key, value in L.decode_head(data).items():
        print("%s=%s" % (key, value.replace("\r\n", "\\n")))
    body = data[HEAD:]
    if what == "order":
        print("orderNumber=%s" % L.text_field(body, 0, 21, "orderNumber"))
    elif what in LISTS:
        emit_list(LISTS[what], body)
    elif what == "31":
        emit_list(DETAIL[sys.argv[4]], body)
    elif what == "27":
        emit("first", L.decode_row("price", body[:245]))
    elif what == "26":
        record, pairs, profits = L.decode_margin(body)
        emit("first", {k: str(v) for k, v in record.items()})
        print("pairs=%s" % ",".join(pairs))


if __name__ == "__main__":
    try:
        main()
    except L.LayoutError as error:
        print("error=%s" % error)
        sys.exit(1)
