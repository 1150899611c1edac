#!/usr/bin/env python3
"""The reference of bench-chart-realtime: 1-minute OHLC bars and volume sums of the same ticks
with pandas resample("1min").

Usage: pandas_bars.py <ticks file> <bars file>
The ticks file holds int32 triplets (seconds from the first tick, price, volume). The ticks are
read into a DataFrame with a DatetimeIndex once (not timed). Then, for every line "run" on
stdin, the bars are made once and the seconds it took are printed on a line of their own; after
the first run the bars are written to the bars file as int64 rows (minute start as HHMMSS, open,
high, low, close, volume) for the benchmark to compare with its own. "quit" ends.
"""

import sys
import time

import numpy as np
import pandas as pd


def main():
    ticks_path, bars_path = sys.argv[1], sys.argv[2]
    raw = np.fromfile(ticks_path, dtype=np.int32).reshape(-1, 3)
    start = pd.Timestamp("2024-05-07 10:00:00")
    index = start + pd.to_timedelta(raw[:, 0].astype(np.int64), unit="s")
    frame = pd.DataFrame({"price": raw[:, 1].astype(np.int64),
                          "volume": raw[:, 2].astype(np.int64)}, index=index)
    written = False
    print("ready", flush=True)
    for line in sys.stdin:
        if line.strip() != "run":
            break
        began = time.perf_counter()
        ohlc = frame["price"].resample("1min").ohlc()
        volume = frame["volume"].resample("1min").sum()
        took = time.perf_counter() - began
        if not written:
            minutes = ohlc.index.hour * 10000 + ohlc.index.minute * 100
            rows = np.column_stack([np.asarray(minutes, dtype=np.int64),
                                    ohlc.to_numpy(dtype=np.int64),
                                    volume.to_numpy(dtype=np.int64)])
            rows.astype(np.int64).tofile(bars_path)
            written = True
        print(took, flush=True)


if __name__ == "__main__":
    main()
