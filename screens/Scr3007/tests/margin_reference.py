#!/usr/bin/python3
"""The margin status screen's live figures, worked out independently for its test
(MarginStatusBrokerTest.cpp): the open positions of each currency-pair summary valued at mid
prices, and the account figures moved by each change of a summary's valuation.

Reads one JSON object on standard input:
  {"status": {name: whole-number text, ...},           the figures before the notices
   "summaries": [{"pair", "quote" ("" for yen pairs), "decimals", "unit", "convDecimals",
                  "positions": [{"side": "3" buy | other sell, "lots", "price"}]}],
   "initial": [{"pair", "mid"}],                        the latest prices, in reply order
   "notices": [{"pair", "mid"}]}                        the price notices, in order
and prints, after the initial prices and after each notice (step 0, 1, ...), one line per
summary "step pair valuation" and one per figure "step name value".

Rules: a rate is an integer at the pair's decimals plus one, further digits cut; a position's P/L
in the quote currency is trade unit x (mid - price) x lots / scale (sells the other way round),
cut toward zero; a pair not quoted in yen converts each position's P/L with the conversion pair's
mid, rounded half away from zero, once its own pair has been valued (before that its total is 0).
A change of a summary's total moves effectiveMargin, marginBuyingPower and unsettledPL; then
withdrawalLimit = max(0, min(received - cash-out - commission, received - position margin -
ordering margin - cash-out - commission + cash flow + (swap + unsettledPL when negative))).
Every sum is held inside the signed 64-bit range.
"""

import json
import sys
from decimal import Decimal, ROUND_DOWN

LOW, HIGH = -(1 << 63), (1 << 63) - 1


def held(v):
    return max(LOW, min(HIGH, v))


def scaled(text, digits):
    if not text:
        return 0
    return int((Decimal(text) * (10 ** digits)).to_integral_value(rounding=ROUND_DOWN))


def trunc_div(a, b):
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b > 0) else -q


def half_away_div(a, b):
    q, r = divmod(abs(a), abs(b))
    if 2 * r >= abs(b):
        q += 1
    return q if (a >= 0) == (b > 0) else -q


class Summary:
    def __init__(self, s):
        self.pair, self.quote = s["pair"], s["quote"]
        self.decimals, self.unit, self.conv_decimals = s["decimals"], s["unit"], s["convDecimals"]
        self.positions = [dict(p, base=0, conv="") for p in s["positions"]]
        self.valued = False
        self.total = 0

    def conversion(self):
        return self.quote + "/JPY" if self.quote else ""

    def revalue(self, pair, mid):
        if pair == self.pair:
            d = self.decimals + 1
            for p in self.positions:
                sign = 1 if p["side"] == "3" else -1
                move = sign * (scaled(mid, d) - scaled(p["price"], d))
                p["base"] = held(trunc_div(self.unit * move * p["lots"], 10 ** d))
            self.valued = True
        elif pair == self.conversion():
            for p in self.positions:
                p["conv"] = mid
        if not self.valued:
            self.total = 0
            return self.total
        total = 0
        for p in self.positions:
            if self.quote:
                d = self.conv_decimals + 1
                total = held(total + held(half_away_div(p["base"] * scaled(p["conv"], d),
                                                        10 ** d)))
            else:
                total = held(total + p["base"])
        self.total = total
        return total


def apply_change(f, change):
    for k in ("effectiveMargin", "marginBuyingPower", "unsettledPL"):
        f[k] = held(f[k] + change)
    cap = held(held(f["receivedMargin"] - f["registeredCashOut"]) - f["unrealizedCommission"])
    free = f["receivedMargin"]
    for k in ("positionRequiredMargin", "orderingRequiredMargin", "registeredCashOut",
              "unrealizedCommission"):
        free = held(free - f[k])
    free = held(free + f["plUnrealizedCashflowValue"])
    swap_pl = held(f["unsettledSwap"] + f["unsettledPL"])
    if swap_pl < 0:
        free = held(free + swap_pl)
    f["withdrawalLimit"] = max(min(cap, free), 0)


def main():
    data = json.load(sys.stdin)
    figures = {k: int(v) for k, v in data["status"].items()}
    sums = [Summary(s) for s in data["summaries"]]
    out = []

    def report(step):
        for s in sums:
            out.append(f"{step} {s.pair} {s.total}")
        for k in ("effectiveMargin", "marginBuyingPower", "unsettledPL", "withdrawalLimit"):
            out.append(f"{step} {k} {figures[k]}")

    for price in data["initial"]:
        for s in sums:
            if price["pair"] in (s.pair, s.conversion()):
                s.revalue(price["pair"], price["mid"])
    report(0)
    for step, notice in enumerate(data["notices"], start=1):
        for s in sums:
            if notice["pair"] in (s.pair, s.conversion()):
                before = s.total
                after = s.revalue(notice["pair"], notice["mid"])
                if after != before:
                    apply_change(figures, held(after - before))
        report(step)
    print("\n".join(out))


if __name__ == "__main__":
    main()
