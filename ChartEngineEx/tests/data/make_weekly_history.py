#!/usr/bin/env python3
"""Writes tests/data/history/usdjpy_bid_weeks.dat: the weekly history file of USD/JPY bids as the
simulated broker's chart service answers it (testing/peers/broker/chart.py), byte for byte.

103-byte records, oldest first, after the "ZZZZZZZZ" marker record: date, time "999999", open,
high, low, close, ask, ask volume, bid, bid volume, volume, volume and one more field. Bids carry
no volumes: every volume field is the missing value 99999999.

    python3 ChartEngineEx/tests/data/make_weekly_history.py
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
PEERS = os.path.join(HERE, "..", "..", "..", "testing", "peers")
sys.path.insert(0, PEERS)

import brokertest  # noqa: E402
from broker import chart  # noqa: E402

USDJPY_BIDS = "QJ0201"


def main():
    sim = brokertest.Sim()
    market = chart.ChartMarket(sim.broker)
    data = market.history(USDJPY_BIDS, "WK", "")
    assert len(data) % chart.RECORD_SIZE == 0, len(data)
    out = os.path.join(HERE, "history", "usdjpy_bid_weeks.dat")
    os.makedirs(os.path.dirname(out), exist_ok=True)
    with open(out, "wb") as f:
        f.write(data)
    print(out, len(data) // chart.RECORD_SIZE, "records")


if __name__ == "__main__":
    main()
