#!/usr/bin/env python3
"""Writes tests/data/bars/usdjpy_days.csv and usdjpy_minutes.csv: the daily and the 1-minute
history of USD/JPY bids as the simulated broker's chart service answers them
(testing/peers/broker/chart.py), in the bar fixtures' CSV layout (tests/data/make_bars.py):
oldest row first, prices as the chart screen holds them (the pair's 3 decimals implied and two
more digits, so 151.234 is 15123400), bids carry no volume (0).

- usdjpy_days.csv: the newest 2,400 whole days of the daily file;
- usdjpy_minutes.csv: the four pages of the 1-minute file (4 x 480 bars).

    python3 ChartEngineEx/tests/data/make_usdjpy_history.py
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
PEERS = os.path.join(HERE, "..", "..", "..", "testing", "peers")
sys.path.insert(0, PEERS)

import brokertest  # noqa: E402
from broker import chart  # noqa: E402

USDJPY_BIDS = "QJ0201"
HEADER = "date,time,open,high,low,close,volume"
DAYS = 2400


def rows(data):
    """(date, time, open, high, low, close) of every bar record after the marker record."""
    out = []
    for at in range(0, len(data), chart.RECORD_SIZE):
        record = data[at:at + chart.RECORD_SIZE].decode("ascii")
        if record.startswith(chart.MARKER):
            continue
        fields = [record[14 + 8 * k:22 + 8 * k].strip() for k in range(4)]
        time = 0 if record[8:14] == chart.DAY_TIME else int(record[8:14])
        out.append((int(record[:8]), time) + tuple(int(f) * 100 for f in fields))
    return out


def write(name, bars):
    path = os.path.join(HERE, "bars", name)
    with open(path, "w", encoding="ascii") as f:
        f.write(HEADER + "\n")
        for bar in bars:
            f.write(",".join(str(v) for v in bar) + ",0\n")
    print(path, len(bars), "bars")


def main():
    sim = brokertest.Sim()
    market = chart.ChartMarket(sim.broker)
    write("usdjpy_days.csv", rows(market.history(USDJPY_BIDS, "DY", ""))[-DAYS:])
    minutes = []
    for page in reversed(chart.PAGES):
        minutes += rows(market.history(USDJPY_BIDS, "01", page))
    write("usdjpy_minutes.csv", minutes)


if __name__ == "__main__":
    main()
