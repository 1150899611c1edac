#!/usr/bin/python3
"""Writes profits.txt: the unrealised profit of one open position at a quote, worked out with
Python's Decimal (exact decimal arithmetic, unbounded), for the position profit test
(PositionProfitGoldenTest.cpp) and the open-position list's valuation.

A buy is valued at the bid, a sell at the ask: (price - execution price) x lots x trade unit for a
buy, the other way round for a sell, truncated toward zero to whole quote-currency units. A pair
not quoted in yen converts that profit at the conversion pair's mid price (its decimals + 1
places), rounded half away from zero to whole yen. Results past the signed 64-bit range are held
at its ends, as the client's valuation does.

One case a line, tab-separated:
  decimals tradeUnit side lots executionPrice price conversionDecimals conversionMid
  -> quoteProfit yenProfit
(conversionDecimals "-" and conversionMid "-" for a yen-quoted pair.)

Run: python3 make_profits.py > profits.txt
"""

import random
from decimal import Decimal, ROUND_DOWN, ROUND_HALF_UP

LOW, HIGH = -(1 << 63), (1 << 63) - 1


def held(v):
    return max(LOW, min(HIGH, v))


def text(value, decimals):
    return f"{value:.{decimals}f}"


def case(decimals, unit, side, lots, execution, price, conv_decimals=None, conv_mid=None):
    move = (Decimal(price) - Decimal(execution)) if side == "3" else \
        (Decimal(execution) - Decimal(price))
    quote = held(int((move * lots * unit).to_integral_value(rounding=ROUND_DOWN)))
    if conv_mid is None:
        yen = quote
        conv = ("-", "-")
    else:
        # The conversion text is read at the conversion pair's decimals + 1 places.
        rate = Decimal(conv_mid).quantize(Decimal(1).scaleb(-(conv_decimals + 1)),
                                          rounding=ROUND_HALF_UP)
        yen = held(int((Decimal(quote) * rate).to_integral_value(rounding=ROUND_HALF_UP)))
        conv = (str(conv_decimals), conv_mid)
    return [str(decimals), str(unit), side, str(lots), execution, price, *conv, "->",
            str(quote), str(yen)]


def main():
    rows = [
        # The list's own example: 2 lots bought at 110.250, bid 110.300 -> 1,000 yen.
        case(3, 10000, "3", 2, "110.250", "110.300"),
        case(3, 10000, "1", 2, "110.250", "110.300"),
        case(3, 10000, "1", 3, "150.125", "149.987"),
        case(2, 1000, "3", 7, "9.87", "9.80"),
        case(5, 10000, "3", 2, "1.08000", "1.08123", 3, "150.1235"),
        case(5, 10000, "1", 1, "1.08000", "1.08123", 3, "150.1235"),
        case(5, 10000, "1", 5, "0.65500", "0.65432", 3, "98.0005"),
        case(5, 100000, "3", 1, "1.27001", "1.26999", 3, "190.0015"),
        # Huge positions: the quote profit and the yen profit stay at the ends of the range.
        case(3, 2147483647, "3", 2147483647, "0.001", "999999.999"),
        case(3, 2147483647, "1", 2147483647, "0.001", "999999.999"),
        case(5, 2000000000, "3", 2000000000, "0.00001", "999.99999", 3, "999.9995"),
    ]
    rng = random.Random(42)
    for _ in range(40):
        decimals = rng.choice([2, 3, 5])
        unit = rng.choice([1000, 10000, 100000])
        side = rng.choice(["1", "3"])
        lots = rng.randint(1, 5000)
        base = rng.uniform(0.5, 200.0)
        execution = text(base, decimals)
        price = text(base * rng.uniform(0.95, 1.05), decimals)
        if decimals == 5 and rng.random() < 0.7:
            conv_decimals = 3
            # A mid of two quotes with the conversion pair's decimals ends in 0 or 5.
            conv_mid = text(round(rng.uniform(80.0, 200.0) * 2000) / 2000, conv_decimals + 1)
            rows.append(case(decimals, unit, side, lots, execution, price, conv_decimals,
                             conv_mid))
        else:
            rows.append(case(decimals, unit, side, lots, execution, price))
    for row in rows:
        print("\t".join(row))


if __name__ == "__main__":
    main()
