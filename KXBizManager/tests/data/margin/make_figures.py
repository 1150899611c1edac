#!/usr/bin/python3
"""Writes figures.txt: the margin status moved by a change of the positions' valuation, worked
out in Python's unbounded integers and held at the ends of the signed 64-bit range, for the
margin figures test (MarginStatusFiguresTest.cpp).

One case a line, tab-separated:
  receivedMargin registeredCashOut unrealizedCommission positionRequiredMargin
  orderingRequiredMargin plUnrealizedCashflowValue unsettledSwap unsettledPL effectiveMargin
  marginBuyingPower change -> effectiveMargin marginBuyingPower unsettledPL withdrawalLimit

Run: python3 make_figures.py > figures.txt
"""

import random

LOW, HIGH = -(1 << 63), (1 << 63) - 1


def held(v):
    return max(LOW, min(HIGH, v))


def add(a, b):
    return held(a + b)


def moved(s, change):
    out = dict(s)
    for k in ("effectiveMargin", "marginBuyingPower", "unsettledPL"):
        out[k] = add(s[k], change)
    cap = held(held(s["receivedMargin"] - s["registeredCashOut"]) - s["unrealizedCommission"])
    free = s["receivedMargin"]
    for k in ("positionRequiredMargin", "orderingRequiredMargin", "registeredCashOut",
              "unrealizedCommission"):
        free = held(free - s[k])
    free = add(free, s["plUnrealizedCashflowValue"])
    swap_pl = add(s["unsettledSwap"], out["unsettledPL"])
    if swap_pl < 0:
        free = add(free, swap_pl)
    out["withdrawalLimit"] = max(min(cap, free), 0)
    return out


FIELDS = ["receivedMargin", "registeredCashOut", "unrealizedCommission", "positionRequiredMargin",
          "orderingRequiredMargin", "plUnrealizedCashflowValue", "unsettledSwap", "unsettledPL",
          "effectiveMargin", "marginBuyingPower"]


def status(**kw):
    s = {k: 0 for k in FIELDS}
    s.update(kw)
    return s


def main():
    cases = [
        # a gain raises the withdrawable amount only up to the cap
        (status(receivedMargin=3000000, positionRequiredMargin=600000, effectiveMargin=3000000,
                marginBuyingPower=2400000), 15000),
        # a loss: the negative swap-plus-valuation sum lowers the free part
        (status(receivedMargin=3000000, positionRequiredMargin=600000, effectiveMargin=3000000,
                marginBuyingPower=2400000), -15000),
        (status(receivedMargin=3000000, positionRequiredMargin=600000, unsettledSwap=-2000,
                unsettledPL=1500, effectiveMargin=2999500, marginBuyingPower=2399500), 0),
        # never above received - registered cash-out - unrealised commission
        (status(receivedMargin=1000000, registeredCashOut=200000, unrealizedCommission=3000,
                plUnrealizedCashflowValue=500000, effectiveMargin=1000000,
                marginBuyingPower=1000000), 250000),
        # never below 0
        (status(receivedMargin=500000, positionRequiredMargin=400000, orderingRequiredMargin=90000,
                effectiveMargin=500000, marginBuyingPower=10000), -700000),
        # the ends of the 64-bit range hold
        (status(receivedMargin=HIGH, effectiveMargin=HIGH - 5, marginBuyingPower=HIGH,
                unsettledPL=HIGH - 1), 10),
        (status(receivedMargin=99999999999, registeredCashOut=99999999999,
                effectiveMargin=LOW + 3, marginBuyingPower=LOW, unsettledPL=LOW + 1), -10),
    ]
    rng = random.Random(20241215)
    for _ in range(40):
        s = status(**{k: rng.randint(-10**9, 10**10) for k in FIELDS})
        for k in ("receivedMargin", "registeredCashOut", "unrealizedCommission",
                  "positionRequiredMargin", "orderingRequiredMargin"):
            s[k] = abs(s[k])
        cases.append((s, rng.randint(-5 * 10**7, 5 * 10**7)))
    for s, change in cases:
        out = moved(s, change)
        left = [str(s[k]) for k in FIELDS] + [str(change)]
        right = [str(out[k]) for k in ("effectiveMargin", "marginBuyingPower", "unsettledPL",
                                       "withdrawalLimit")]
        print("\t".join(left + ["->"] + right))


if __name__ == "__main__":
    main()
