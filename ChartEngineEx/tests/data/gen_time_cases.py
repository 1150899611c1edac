#!/usr/bin/env python3
"""Writes time_cases.csv: how many bars a real-time time or date needs on a chart's time axis,
and the start of the bar a time falls into, worked out with Python's datetime from the rules as
they are written:

- CalcuTimeNeed (intraday): bars of `term` seconds; the newest bar starts at `newest`. A tick
  earlier in the day than the newest bar came after midnight (the day-change flag is set): one
  new bar once it lies a term or more past the newest bar's start. With the bar-end option a new
  bar is counted from the first second after a bar's start, across midnight too (a tick less
  than a term before the newest bar's time still falls into that bar). 199900 and 999900 stand for a slot
  without a time of day: a real tick after one needs one bar, a tick without a time one bar
  after a real bar, and none after another slot without a time.
  With the option the day's last bar carries 240000 (its end, midnight): a tick at 00:00:00
  still falls into it and the day changes with the first tick after midnight.
- GetCurTime: the start of the bar; bars of an hour or less start at multiples of the term
  within the hour, longer bars at multiples of the term from midnight.
- GetEndTime: the end of the bar (what a bar carries with the bar-end option); a time on a bar
  boundary ends the bar before it, and a bar that ends at midnight ends at 240000.
- CalcuDayNeed: whole calendar days from the newest date, -1 when not later, 1 when the newest
  date is not a date.
- CalcuWeekNeed: weeks start on Monday; 1 when the target's week starts later than the newest
  date's week, else -1; 1 when the newest date is not a date.
- CalcuMonthNeed: 1 when the target's year and month are later than the newest bar's (a monthly
  axis holds YYYYMM), else -1; 1 when the newest value is not a date.

Run from anywhere: python3 gen_time_cases.py (writes beside itself).
Columns: function, a1 .. a4, expected, expected2
  CalcuTimeNeed: newest, tick, term, bar-end option, bars, day-change flag
  GetCurTime:    time, term, -, -, bar start
  GetEndTime:    time, term, -, -, bar end
  CalcuDayNeed / CalcuWeekNeed / CalcuMonthNeed: newest, target, -, -, result
"""

import csv
import datetime as dt
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
NO_TIME = (199900, 999900)
DAY = dt.date(2024, 5, 7)


def clock(hhmmss):
    if hhmmss == 240000:
        return dt.datetime.combine(DAY + dt.timedelta(days=1), dt.time(0))
    return dt.datetime.combine(DAY, dt.time(hhmmss // 10000, hhmmss // 100 % 100, hhmmss % 100))


def packed_time(moment):
    return moment.hour * 10000 + moment.minute * 100 + moment.second


def time_need(newest, tick, term, bar_end):
    if newest in NO_TIME:
        return (0, 0) if tick in NO_TIME else (1, 0)
    if tick in NO_TIME:
        return 1, 0
    start, at = clock(newest), clock(tick)
    day_changed = 0
    # The tick came after midnight, on the next day (with the bar-end option a bar's time is its
    # end, so a tick up to a term before it still falls into it).
    if at < start and (not bar_end or (start - at).total_seconds() >= term):
        at += dt.timedelta(days=1)
        # With the bar-end option a tick at midnight ends the day before's last bar.
        day_changed = 0 if bar_end and tick == 0 else 1
    seconds = (at - start).total_seconds()
    if bar_end:
        return (0 if seconds <= 0 else math.ceil(seconds / term)), day_changed
    if day_changed:
        # One bar once the tick lies a term or more past the newest bar's start.
        return (1, 1) if seconds >= term else (0, 0)
    return int(seconds // term), 0


def bar_start(hhmmss, term):
    moment = clock(hhmmss)
    midnight = clock(0)
    if term > 3600:
        elapsed = (moment - midnight).total_seconds()
        return packed_time(midnight + dt.timedelta(seconds=elapsed // term * term))
    minutes = term // 60
    return packed_time(moment.replace(minute=moment.minute // minutes * minutes, second=0))


def bar_end_time(hhmmss, term):
    moment = clock(hhmmss)
    start = clock(bar_start(hhmmss, term))
    end = moment if moment == start else start + dt.timedelta(seconds=term)
    end = min(end, clock(240000))
    return 240000 if end.time() == dt.time(0) else packed_time(end)


def calendar(packed):
    try:
        if packed < 1000000:
            return dt.date(packed // 100, packed % 100, 1)
        return dt.date(packed // 10000, packed // 100 % 100, packed % 100)
    except ValueError:
        return None


def day_need(newest, target):
    first, last = calendar(newest), calendar(target)
    if first is None:
        return 1
    if last is None or last <= first:
        return -1
    return (last - first).days


def week_need(newest, target):
    first, last = calendar(newest), calendar(target)
    if first is None:
        return 1
    if last is None:
        return -1
    monday = lambda day: day - dt.timedelta(days=day.weekday())
    return 1 if monday(last) > monday(first) else -1


def month_need(newest, target):
    first, last = calendar(newest), calendar(target)
    if first is None:
        return 1
    if last is None:
        return -1
    return 1 if (last.year, last.month) > (first.year, first.month) else -1


def main():
    rows = []
    time_cases = [
        # One-minute bars from 10:00:00.
        (100000, 100059, 60, 0), (100000, 100100, 60, 0), (100000, 100230, 60, 0),
        (100000, 95959, 60, 0), (100000, 100000, 60, 0),
        # Midnight: a tick at 00:00:00 opens the bar of 00:00 as any tick at a minute's start
        # does.
        (235900, 0, 60, 0), (235900, 30, 60, 0), (235900, 0, 60, 1), (235900, 30, 60, 1),
        (233000, 0, 3600, 0), (233000, 2959, 3600, 0), (233000, 3000, 3600, 0), (235900, 235959, 60, 0), (230000, 1500, 3600, 0),
        (235500, 100, 300, 0),
        # Slots without a time of day.
        (199900, 100000, 60, 0), (999900, 100000, 60, 0), (199900, 999900, 60, 0),
        (100000, 199900, 60, 0), (100000, 999900, 60, 0),
        # Longer bars.
        (100000, 100459, 300, 0), (100000, 100500, 300, 0), (100000, 112959, 1800, 0),
        (90000, 130000, 3600, 0), (80000, 100000, 7200, 0), (80000, 115959, 14400, 0),
        # The bar-end option.
        (100000, 100000, 60, 1), (100000, 100001, 60, 1), (100000, 100100, 60, 1),
        (100000, 100101, 60, 1), (100000, 100230, 60, 1), (100000, 95959, 60, 1),
        (100000, 100001, 300, 1), (100000, 101500, 300, 1),
        # The day's last bar with the bar-end option: it ends at 240000.
        (240000, 0, 300, 1), (240000, 1, 300, 1), (240000, 235959, 300, 1),
        (240000, 500, 300, 1), (240000, 501, 300, 1), (235500, 0, 300, 1), (235000, 1, 300, 1),
    ]
    for newest, tick, term, bar_end in time_cases:
        bars, day_changed = time_need(newest, tick, term, bar_end)
        rows.append(["CalcuTimeNeed", newest, tick, term, bar_end, bars, day_changed])

    for hhmmss in (134512, 0, 235959, 90000, 100459, 125959):
        for term in (60, 300, 600, 900, 1800, 3600, 7200, 14400):
            rows.append(["GetCurTime", hhmmss, term, "", "", bar_start(hhmmss, term), ""])
            rows.append(["GetEndTime", hhmmss, term, "", "", bar_end_time(hhmmss, term), ""])

    for newest, target in [(20240507, 20240508), (20240507, 20240507), (20240507, 20240506),
                           (20241231, 20250101), (20240228, 20240301), (20230228, 20230301),
                           (20240101, 20241231), (99999999, 20240507), (20240230, 20240301),
                           (20240507, 20240532), (20240507, 20250507)]:
        rows.append(["CalcuDayNeed", newest, target, "", "", day_need(newest, target), ""])

    for newest, target in [(20241227, 20250102), (20240512, 20240513), (20240513, 20240519),
                           (20240513, 20240520), (20240519, 20240513), (20241230, 20250105),
                           (20241229, 20241230), (20231231, 20240101), (20240507, 20240507),
                           (99999999, 20240507), (20240507, 20240230)]:
        rows.append(["CalcuWeekNeed", newest, target, "", "", week_need(newest, target), ""])

    for newest, target in [(202412, 20250102), (202501, 20250131), (202501, 20250201),
                           (20241215, 20241231), (20241215, 20250101), (202412, 20241201),
                           (202413, 20250101), (202412, 20241301), (99999999, 20240507)]:
        rows.append(["CalcuMonthNeed", newest, target, "", "", month_need(newest, target), ""])

    with open(os.path.join(HERE, "time_cases.csv"), "w", newline="", encoding="utf-8") as out:
        writer = csv.writer(out, lineterminator="\n")
        writer.writerow(["function", "a1", "a2", "a3", "a4", "expected", "expected2"])
        writer.writerows(rows)


if __name__ == "__main__":
    main()
