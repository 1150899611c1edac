"""Prices of the simulated broker: a tick-rounded random walk per product with a fixed spread,
the day's open, high, low and volume, and daily bars of past business days.

A step moves each product's bid by a whole number of ticks drawn from a normal distribution
(the product's volatility in ticks) from the broker's seeded generator; the ask is the bid plus
the fixed spread. A bid never falls below ten ticks.

The seeded past (the bars before the broker's first day) is shaped as that walk would have made
it: a bar of a period moves as many steps as the period holds (one every `step_seconds`), so the
past joins the days the broker walks and plays without a change of scale. Going back, the seeded
price is pulled gently towards the product's starting bid, so a long past stays in its range.
"""

import datetime
import math
from dataclasses import dataclass, field
from decimal import ROUND_HALF_UP, Decimal

from . import clock as clk


@dataclass
class Bar:
    date: str  # YYYYMMDD
    open: Decimal
    high: Decimal
    low: Decimal
    close: Decimal
    volume: int
    swap: int  # yen per lot of a buy position for the day


@dataclass
class Quote:
    product: object
    bid: Decimal
    day_open: Decimal
    high: Decimal
    low: Decimal
    prev_close: Decimal
    volume: int = 0
    bars: list = field(default_factory=list)  # [Bar], oldest first

    @property
    def ask(self):
        return self.bid + self.product.spread

    @property
    def mid(self):
        return (self.bid + self.ask) / 2

    @property
    def last(self):
        """The trade price: the mid rounded to a tick."""
        tick = self.product.tick
        return (self.mid / tick).quantize(Decimal(1), rounding=ROUND_HALF_UP) * tick

    def move_to(self, bid):
        self.bid = bid
        self.high = max(self.high, bid)
        self.low = min(self.low, bid)
        self.volume += 1


DAY_SECONDS = 24 * 60 * 60  # a business day runs round the clock, from roll hour to roll hour
PULL = Decimal("0.1")  # share of the distance to the starting bid a seeded day gives back


def period_sigma(product, seconds, step_seconds):
    """Standard deviation, in ticks, of the walk's move over `seconds`."""
    return product.volatility_ticks * math.sqrt(max(1.0, seconds / step_seconds))


def seeded_bar(rng, product, close, sigma, pull=PULL):
    """A bar of the seeded past that ends at `close`, walked backwards with the period's
    standard deviation `sigma` (ticks) and the share `pull` of the way back to the starting
    bid: (open, high, low)."""
    tick = product.tick
    floor = tick * 10
    pull = ((product.start_bid - close) * pull / tick).to_integral_value() * tick
    open_ = max(floor, close + pull + round(rng.gauss(0, sigma)) * tick)
    high = max(open_, close) + abs(round(rng.gauss(0, sigma / 2))) * tick
    low = max(floor, min(open_, close) - abs(round(rng.gauss(0, sigma / 2))) * tick)
    return open_, high, low


class Market:
    def __init__(self, products, rng, calendar, today, history_days, step_seconds=0.5):
        self.rng = rng
        self.calendar = calendar
        self.step_seconds = step_seconds
        self.quotes = {}
        for p in products:
            q = Quote(p, p.start_bid, p.start_bid, p.start_bid, p.start_bid, p.start_bid)
            q.bars = self._history(p, today, history_days)
            if q.bars:
                q.prev_close = q.bars[-1].close
            self.quotes[p.product_id] = q

    def _floor(self, product):
        return product.tick * 10

    def _walk(self, product, bid, sigma_scale=1.0):
        ticks = round(self.rng.gauss(0, product.volatility_ticks * sigma_scale))
        return max(self._floor(product), bid + ticks * product.tick)

    def _history(self, product, today, days):
        """Bars of the `days` business days before today, walked backwards from today's bid so
        that the last close joins today's prices, each a whole day of the walk."""
        bars = []
        close = product.start_bid
        day = today
        sigma = period_sigma(product, DAY_SECONDS, self.step_seconds)
        for _ in range(days):
            day = self.calendar.shift(day, -1)
            open_, high, low = seeded_bar(self.rng, product, close, sigma)
            bars.append(Bar(clk.ymd(day), open_, high, low, close,
                            self.rng.randint(200, 5000), product.swap_buy))
            close = open_
        bars.reverse()
        return bars

    def quote(self, key):
        return self.quotes[key]

    def step(self):
        """One random step of every product."""
        for q in self.quotes.values():
            q.move_to(self._walk(q.product, q.bid))

    def bars_with_today(self, product_id, today):
        """The closed days' bars, then the bar of the business day `today` as it stands: its
        open, high and low so far and the current bid as its close (what closing it now would
        store)."""
        q = self.quotes[product_id]
        bars = list(q.bars)
        if not bars or bars[-1].date < clk.ymd(today):
            bars.append(Bar(clk.ymd(today), q.day_open, q.high, q.low, q.bid, q.volume,
                            q.product.swap_buy))
        return bars

    def set_bid(self, product_id, bid):
        q = self.quotes[product_id]
        q.move_to(Decimal(bid))

    def roll(self, day):
        """Closes the business day `day`: its bar is stored and the next day opens."""
        for q in self.quotes.values():
            q.bars.append(Bar(clk.ymd(day), q.day_open, q.high, q.low, q.bid, q.volume,
                              q.product.swap_buy))
            q.prev_close = q.bid
            q.day_open = q.high = q.low = q.bid
            q.volume = 0

    def yen_rate(self, currency):
        """Yen per unit of a currency, at the mid of its pair against the yen (1 for the yen)."""
        if currency == "JPY":
            return Decimal(1)
        q = self.quotes.get(f"SPOT_{currency}/JPY")
        if q is None:
            raise KeyError(f"no {currency}/JPY price to convert {currency} into yen")
        return q.mid


def day_of(moment, calendar, roll_hour):
    """The business date of a moment: the trading day starts at roll_hour."""
    return calendar.front_date(moment - datetime.timedelta(hours=roll_hour))
