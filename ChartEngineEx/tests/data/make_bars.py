#!/usr/bin/env python3
"""Writes the bar fixtures of the chart tests into tests/data/bars/.

One CSV file per kind of series, oldest row first (the chart's arrays run newest first; the
readers in tests/kit/model/BarFixtures.h turn them round). Every file starts with a header row:

    date,time,open,high,low,close,volume

- date: YYYYMMDD (months: YYYYMM); time: HHMMSS, 0 for day, week and month bars.
- Prices are the series' fixed-point integers: USD/JPY at 3 decimals with two more digits as the
  feed sends them, so 151.234 is 15123400.
- 199900 and 999900 in the time column are the market-close slots of an intraday series: a slot
  without a time of day, carrying the day's closing bar.

Files:
- ticks.csv: 60 ticks of one minute's seconds (open = high = low = close, volume per tick).
- minutes.csv: 1-minute bars across midnight: 23:50-23:59 of 2026-12-14, the close slot
  199900, 00:00-00:09 of 2026-12-15, a gap (no bars 00:10-00:14), 00:15-00:19, then the slot
  999900.
- days.csv: business days across New Year, 2026-12-21 to 2027-01-08 (weekends and 1 January
  left out).
- weeks.csv: 12 weeks, each dated by its Monday, across New Year.
- months.csv: 15 months, 2026-01 to 2027-03.

The values come from a small linear congruential generator, so the files are the same on every
machine and Python version.

    python3 ChartEngineEx/tests/data/make_bars.py
"""

import datetime
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "bars")
HEADER = "date,time,open,high,low,close,volume"
START_PRICE = 15123400  # 151.234 with the feed's two extra digits


class Walk:
    """A price walk in steps of 0.001 (100 in fixed point)."""

    def __init__(self, seed):
        self.state = seed
        self.price = START_PRICE

    def next_int(self, limit):
        self.state = (self.state * 1103515245 + 12345) % 2147483648
        return (self.state >> 8) % limit

    def bar(self):
        open_ = self.price
        close = open_ + (self.next_int(41) - 20) * 100
        high = max(open_, close) + self.next_int(8) * 100
        low = min(open_, close) - self.next_int(8) * 100
        volume = 100 + self.next_int(900)
        self.price = close
        return open_, high, low, close, volume


def write(name, rows):
    os.makedirs(OUT, exist_ok=True)
    with open(os.path.join(OUT, name), "w", encoding="ascii", newline="\n") as out:
        out.write(HEADER + "\n")
        for row in rows:
            out.write(",".join(str(v) for v in row) + "\n")


def ticks():
    walk = Walk(11)
    rows = []
    for second in range(60):
        price = walk.bar()[3]
        rows.append((20261215, 93000 + second, price, price, price, price, 1 + walk.next_int(5)))
    return rows


def minutes():
    walk = Walk(23)
    rows = []
    for minute in range(50, 60):
        rows.append((20261214, 230000 + minute * 100) + walk.bar())
    rows.append((20261214, 199900) + walk.bar())
    for minute in list(range(0, 10)) + list(range(15, 20)):
        rows.append((20261215, minute * 100) + walk.bar())
    rows.append((20261215, 999900) + walk.bar())
    return rows


def days():
    walk = Walk(37)
    rows = []
    day = datetime.date(2026, 12, 21)
    while day <= datetime.date(2027, 1, 8):
        if day.weekday() < 5 and not (day.month == 1 and day.day == 1):
            rows.append((int(day.strftime("%Y%m%d")), 0) + walk.bar())
        day += datetime.timedelta(days=1)
    return rows


def weeks():
    walk = Walk(41)
    monday = datetime.date(2026, 11, 16)
    return [(int((monday + datetime.timedelta(weeks=k)).strftime("%Y%m%d")), 0) + walk.bar()
            for k in range(12)]


def months():
    walk = Walk(53)
    rows = []
    for k in range(15):
        year, month = 2026 + k // 12, k % 12 + 1
        rows.append((year * 100 + month, 0) + walk.bar())
    return rows


def main():
    write("ticks.csv", ticks())
    write("minutes.csv", minutes())
    write("days.csv", days())
    write("weeks.csv", weeks())
    write("months.csv", months())


if __name__ == "__main__":
    main()
