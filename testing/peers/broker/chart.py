"""Chart data of the simulated broker: the history files and the real-time feed of the chart-data
vendor, both cut from the broker's own market.

Every pair of Data/ChartProduct.ini that the broker lists has two request codes: kind 0 (trade
prices, with volumes) and kind 1 (bids). ChartMarket keeps, per pair, in bids:

- the daily bars: a seeded past (so that 3,000 whole days stand before today) joined to the
  market's own closed days, and today's bar from the quote;
- the one-minute bars: a seeded past of MINUTE_PAST minutes before the moment the chart market
  was made, then one bar per minute in which the price moved;
- the day's ticks (every price step of the business day).

Trade prices are the bids moved to the trade price the gateway shows (Quote.last). Five to 240
minutes aggregate minutes, weeks and months aggregate days.

History files (HistoryFiles.answer): "<code>_<period><page>.dat", 103-byte records oldest first;
TK and 01 in pages "1" (newest) to "4", each PAGE_BARS long and joining the next without gap or
overlap; 05 to MN unpaged. Page "1" and every unpaged file start with a "ZZZZZZZZ" marker whose
open-price field holds the date and whose time field the time from which the feed's replay
completes the newest bar: the files hold only bars that are complete, the replay starts at the
bar that is not.

The feed (Feed): fixed-width records over TCP. "CON" is answered with "ACP", "HEL" goes out every
heartbeat interval and must come back unchanged before the next one (else the connection is
cut), "REQ" replays the period's bars (ticks for TK) from its date and time and subscribes the
code (one of a code or period without chart data is ignored), "DEL" ends a code's subscription, "CLS" is answered with "TRM". At every price step each
subscribed code gets a "211" tick and a "241" bar of each period it asked for (TK: the tick only).

Prices travel as digit strings with the pair's decimals implied (150.123 is 150123); bars of
days, weeks and months carry the time "999999"; a missing value is 99999999.
"""

import asyncio
import configparser
import datetime
import os
import random
import socket
import threading
from dataclasses import dataclass
from decimal import ROUND_HALF_UP, Decimal

from . import clock as clk
from . import market as mkt

CHART_PRODUCTS = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(
    os.path.abspath(__file__))))), "resources", "Data", "ChartProduct.ini")

RECORD_SIZE = 103
GENERIC_SIZE = 128
NOTICE_SIZE = 152
MISSING = "99999999"
MARKER = "ZZZZZZZZ"
DAY_TIME = "999999"
DAILY_BARS = 3000  # whole days before today in the daily file
PAGE_BARS = 480  # one-minute bars (or ticks) per page
PAGES = ("1", "2", "3", "4")
MINUTE_PAST = 7 * 24 * 60  # seeded one-minute bars before the chart market starts
PERIOD_MINUTES = {"01": 1, "05": 5, "15": 15, "30": 30, "60": 60, "2H": 120, "4H": 240}
DAY_PERIODS = ("DY", "WK", "MN")
PERIODS = ("TK",) + tuple(PERIOD_MINUTES) + DAY_PERIODS
MAX_MESSAGE = 4096  # a longer length field is a broken client
MAX_QUEUED = 4 * 1024 * 1024  # bytes a client may leave unread before it is cut off


def read_chart_products(path=CHART_PRODUCTS):
    """[(pair, code of kind 0, code of kind 1)] in file order."""
    parser = configparser.ConfigParser(interpolation=None)
    with open(path, encoding="utf-8") as f:
        parser.read_file(f)
    rows = []
    count = parser.getint("FX", "count", fallback=0)
    for n in range(1, count + 1):
        parts = [p.strip() for p in parser.get("FX", "%02d" % n, fallback="").split(",")]
        if len(parts) >= 3:
            rows.append((parts[0], parts[1], parts[-1]))
    return rows


@dataclass
class Bar:
    """A bar in bids: `start` is the minute (datetime) or the business day (date)."""
    start: object
    open: Decimal
    high: Decimal
    low: Decimal
    close: Decimal
    volume: int

    def add(self, price, volume=1):
        self.high = max(self.high, price)
        self.low = min(self.low, price)
        self.close = price
        self.volume += volume


def _merge(bars, start):
    out = Bar(start, bars[0].open, bars[0].high, bars[0].low, bars[-1].close, 0)
    for b in bars:
        out.high = max(out.high, b.high)
        out.low = min(out.low, b.low)
        out.volume += b.volume
    return out


def period_start(moment, minutes):
    """The start of the bar of `minutes` that holds `moment` (bars counted from midnight)."""
    of_day = moment.hour * 60 + moment.minute
    start = of_day - of_day % minutes
    return moment.replace(hour=start // 60, minute=start % 60, second=0, microsecond=0)


def day_group(day, period):
    if period == "WK":
        return day.isocalendar()[:2]
    if period == "MN":
        return (day.year, day.month)
    return day


class Series:
    """One pair's bars and ticks, in bids."""

    def __init__(self, product, quote, calendar, seed, now, day, step_seconds=0.5):
        self.product = product
        self.quote = quote
        self.step_seconds = step_seconds  # the market's time between two price steps
        self.day = day  # the business day of self.ticks
        self.ticks = []  # [(moment, bid, day volume)] of the business day
        self.minutes = []  # one-minute bars, oldest first; the seeded past joins in front
        self.older = []
        # The seeded past is made when it is first needed, from what stood at `now`, by a
        # generator of this pair's own: a broker that serves no chart does not wait for it.
        self._past = (random.Random("chart-%s-%s" % (seed, product.pair)), calendar, now,
                      quote.bid)

    def _ensure_past(self):
        if self._past is None:
            return
        rng, calendar, now, bid = self._past
        self._past = None
        self.older = self._older_days(rng, calendar)
        self.minutes = self._past_minutes(rng, now, bid) + self.minutes

    def _older_days(self, rng, calendar):
        """Seeded days before the market's own closed days, so DAILY_BARS whole days stand
        before today; walked backwards from the market's first open, each a whole day of the
        market's walk."""
        own = self.quote.bars
        wanted = DAILY_BARS - len(own)
        day = clk.parse_ymd(own[0].date) if own else calendar.shift(self.day, 0)
        close = own[0].open if own else self.quote.day_open
        sigma = mkt.period_sigma(self.product, mkt.DAY_SECONDS, self.step_seconds)
        bars = []
        for _ in range(max(0, wanted)):
            day = calendar.shift(day, -1)
            open_, high, low = mkt.seeded_bar(rng, self.product, close, sigma)
            bars.append(Bar(day, open_, high, low, close, rng.randint(200, 5000)))
            close = open_
        bars.reverse()
        return bars

    def _past_minutes(self, rng, now, bid):
        """Seeded one-minute bars of the MINUTE_PAST minutes before `now`'s minute, walked
        backwards from the bid of that moment, so the last close joins the live prices; each
        moves as a minute of the market's walk."""
        start = now.replace(second=0, microsecond=0)
        close = bid
        sigma = mkt.period_sigma(self.product, 60, self.step_seconds)
        bars = []
        for k in range(1, MINUTE_PAST + 1):
            open_, high, low = mkt.seeded_bar(rng, self.product, close, sigma, pull=0)
            bars.append(Bar(start - datetime.timedelta(minutes=k), open_, high, low, close,
                            rng.randint(1, 60)))
            close = open_
        bars.reverse()
        return bars

    def record_tick(self, moment, day):
        """The quote's present bid as a price step at `moment` of business day `day`."""
        bid = self.quote.bid
        if day != self.day:
            self.day = day
            self.ticks = []
        self.ticks.append((moment, bid, self.quote.volume))
        minute = moment.replace(second=0, microsecond=0)
        last = self.minutes[-1] if self.minutes else None
        if last is not None and last.start == minute:
            last.add(bid)
        elif last is None or last.start < minute:
            self.minutes.append(Bar(minute, bid, bid, bid, bid, 1))
        keep = MINUTE_PAST + len(PAGES) * PAGE_BARS
        if self._past is None and len(self.minutes) > keep + 1024:
            del self.minutes[:len(self.minutes) - keep]

    def days(self, front):
        """Every daily bar, today's (business day `front`, from the quote) last."""
        self._ensure_past()
        q = self.quote
        own = [Bar(clk.parse_ymd(b.date), b.open, b.high, b.low, b.close, b.volume)
               for b in q.bars]
        today = Bar(front, q.day_open, q.high, q.low, q.bid, q.volume)
        return self.older + own + [today]

    def day_ticks(self, front):
        return self.ticks if self.day == front else []

    def bars(self, period, front):
        """Every bar of a period, oldest first; the last one is the bar in progress."""
        self._ensure_past()
        if period == "01":
            return list(self.minutes)
        if period in PERIOD_MINUTES:
            size = PERIOD_MINUTES[period]
            out, group, key = [], [], None
            for b in self.minutes:
                k = period_start(b.start, size)
                if k != key and group:
                    out.append(_merge(group, key))
                    group = []
                key = k
                group.append(b)
            if group:
                out.append(_merge(group, key))
            return out
        days = self.days(front)
        if period == "DY":
            return days
        out, group, key = [], [], None
        for b in days:
            k = day_group(b.start, period)
            if k != key and group:
                out.append(_merge(group, group[0].start))
                group = []
            key = k
            group.append(b)
        out.append(_merge(group, group[0].start))
        return out

    def current_bar(self, period, moment, front):
        """The bar in progress of a period (after the step at `moment`)."""
        self._ensure_past()
        if period in DAY_PERIODS:
            days = self.days(front)
            if period == "DY":
                return days[-1]
            key = day_group(days[-1].start, period)
            group = []
            for b in reversed(days):
                if day_group(b.start, period) != key:
                    break
                group.append(b)
            group.reverse()
            return _merge(group, group[0].start)
        start = period_start(moment, PERIOD_MINUTES[period])
        group = []
        for b in reversed(self.minutes):
            if b.start < start:
                break
            group.append(b)
        group.reverse()
        return _merge(group, start) if group else None


class ChartMarket:
    """The chart data of every traded chart product; shares the broker's lock."""

    def __init__(self, broker, products_file=CHART_PRODUCTS):
        self.broker = broker
        self.lock = broker.lock
        self.codes = {}  # request code -> (Series, kind)
        self._older_records = {}  # request code -> the daily file's records of the seeded days
        self.series = []
        with self.lock:
            now = broker.now()
            seed = broker.data.scenario.get("seed", 1)
            for pair, code0, code1 in read_chart_products(products_file):
                product = broker.data.product(pair)
                # A listed pair that cannot be traded still has prices the client charts.
                if product is None or product.drop:
                    continue
                series = Series(product, broker.market.quote(product.product_id),
                                broker.calendar, seed, now, broker.front,
                                broker.market.step_seconds)
                self.series.append(series)
                self.codes[code0] = (series, 0)
                self.codes[code1] = (series, 1)
            self.listeners = []  # called with (moment) after each recorded step
            broker.observers.append(self._moved)

    def _moved(self, moment):
        """A price step of the broker at `moment` (the broker's lock is held)."""
        day = self.broker.front_of(moment)
        for s in self.series:
            s.record_tick(moment, day)
        for listener in list(self.listeners):
            listener(moment)

    # ---- texts of the records ------------------------------------------------------------------

    @staticmethod
    def price(series, kind, bid):
        """A bid as the digit text of kind 0 (the trade price) or kind 1 (the bid itself)."""
        p = series.product
        value = bid
        if kind == 0:
            mid = bid + p.spread / 2
            value = (mid / p.tick).quantize(Decimal(1), rounding=ROUND_HALF_UP) * p.tick
        return str(int((value * (10 ** p.decimals)).to_integral_value()))

    def bar_fields(self, series, kind, bar):
        """open, high, low, close, ask, ask volume, bid, bid volume, volume of a bar."""
        px = [self.price(series, kind, v) for v in (bar.open, bar.high, bar.low, bar.close)]
        ask = self.price(series, 1, bar.close + series.product.spread)
        bid = self.price(series, 1, bar.close)
        volume = str(bar.volume) if kind == 0 else MISSING
        return px + [ask, MISSING, bid, MISSING, volume]

    def history_record(self, series, kind, period, bar):
        o, h, low, c, ask, askv, bid, bidv, vol = self.bar_fields(series, kind, bar)
        if period in DAY_PERIODS:
            date, time = clk.ymd(bar.start), DAY_TIME
        else:
            date, time = bar.start.strftime("%Y%m%d"), bar.start.strftime("%H%M%S")
        return _record([date, time, o, h, low, c, ask, askv, bid, bidv, vol, vol, MISSING])

    def tick_record(self, series, kind, tick):
        moment, bid, volume = tick
        p = self.price(series, kind, bid)
        vol = str(volume) if kind == 0 else MISSING
        return _record([moment.strftime("%Y%m%d"), moment.strftime("%H%M%S"), p, p, p, p,
                        self.price(series, 1, bid + series.product.spread), MISSING,
                        self.price(series, 1, bid), MISSING, vol, "1" if kind == 0 else MISSING,
                        MISSING])

    # ---- history files ---------------------------------------------------------------------------

    def history(self, code, period, page):
        """The bytes of a history file, or None when there is no such file."""
        with self.lock:
            entry = self.codes.get(code)
            if entry is None or period not in PERIODS:
                return None
            paged = period in ("TK", "01")
            if paged != (page in PAGES) or (not paged and page):
                return None
            series, kind = entry
            now = self.broker.now()
            if period == "TK":
                items = series.day_ticks(self.broker.front)
                after = now + datetime.timedelta(seconds=1)
                marker = (after.strftime("%Y%m%d"), after.strftime("%H%M%S"))
            else:
                if period in DAY_PERIODS:
                    current = series.current_bar(period, now, self.broker.front).start
                    marker = (clk.ymd(current), "000000")
                else:
                    current = period_start(now, PERIOD_MINUTES[period])
                    marker = (current.strftime("%Y%m%d"), current.strftime("%H%M%S"))
                items = [b for b in series.bars(period, self.broker.front) if b.start < current]
            if paged:
                # Only the page's own records are written.
                end = len(items) - (int(page) - 1) * PAGE_BARS
                items = items[max(0, end - PAGE_BARS):max(0, end)]
            if period == "TK":
                records = [self.tick_record(series, kind, t) for t in items]
            elif period == "DY":
                # The seeded days never change: their records are written once.
                older = self._older_records.get(code)
                if older is None:
                    older = b"".join(self.history_record(series, kind, period, b)
                                     for b in series.older)
                    self._older_records[code] = older
                records = [older] + [self.history_record(series, kind, period, b)
                                     for b in items[len(series.older):]]
            else:
                records = [self.history_record(series, kind, period, b) for b in items]
            if page in ("", "1"):
                records.insert(0, _record([MARKER, marker[1], marker[0]] + [MISSING] * 10))
            return b"".join(records)

    # ---- real-time records -----------------------------------------------------------------------

    def notice(self, msg_type, code, period, series, kind, bar, moment, curr_volume):
        o, h, low, c, ask, askv, bid, bidv, vol = self.bar_fields(series, kind, bar)
        if period in DAY_PERIODS:
            date, time = clk.ymd(bar.start), DAY_TIME
        else:
            date, time = bar.start.strftime("%Y%m%d"), bar.start.strftime("%H%M%S")
        trade_date = clk.ymd(self.broker.front_of(moment))
        return _notice([msg_type, code, "NNNNNN", period, date, time, o, h, low, c, ask, askv, bid,
                        bidv, MISSING, curr_volume if kind == 0 else MISSING, vol, MISSING,
                        trade_date, "1", ""])

    def tick_notice(self, code, period, series, kind, moment):
        """The "211" of the last price step."""
        bid = series.quote.bid
        bar = Bar(moment.replace(microsecond=0), bid, bid, bid, bid, series.quote.volume)
        return self.notice("211", code, period, series, kind, bar, moment, "1")

    def bar_notice(self, code, period, series, kind, moment):
        """The "241" of the period's bar in progress, or b"" before its first step."""
        bar = series.current_bar(period, moment, self.broker.front)
        if bar is None:
            return b""
        return self.notice("241", code, period, series, kind, bar, moment, str(bar.volume))

    def replay(self, code, period, date, time):
        """The notices that bring a client from (date, time) to now: the ticks of the day for TK,
        else a "241" of every bar of the period that starts at or after that moment."""
        series, kind = self.codes[code]
        now = self.broker.now()
        try:
            if period in DAY_PERIODS:
                since = datetime.datetime.strptime(date, "%Y%m%d")
            else:
                since = datetime.datetime.strptime(date + time, "%Y%m%d%H%M%S")
        except ValueError:
            return []
        out = []
        if period == "TK":
            for moment, bid, volume in series.day_ticks(self.broker.front):
                if moment >= since:
                    bar = Bar(moment, bid, bid, bid, bid, volume)
                    out.append(self.notice("211", code, period, series, kind, bar, moment, "1"))
            return out
        for bar in series.bars(period, self.broker.front):
            start = bar.start
            if not isinstance(start, datetime.datetime):
                start = datetime.datetime.combine(start, datetime.time())
            if start >= since:
                out.append(self.notice("241", code, period, series, kind, bar, now,
                                       str(bar.volume)))
        return out


def _field(text, width):
    text = str(text)[:width]
    return text + " " * (width - len(text))


def _record(fields):
    widths = [8, 6] + [8] * 11
    out = "".join(_field(v, w) for v, w in zip(fields, widths)) + "\n"
    assert len(out) == RECORD_SIZE
    return out.encode("latin-1")


def _notice(fields):
    widths = [3, 6, 6, 2, 8, 6] + [8] * 14 + [4]
    out = "%04d" % NOTICE_SIZE + "".join(_field(v, w) for v, w in zip(fields, widths)) + "\n"
    assert len(out) == NOTICE_SIZE
    return out.encode("latin-1")


def generic(msg_type, user_id="", info_num="", filler=""):
    """A 128-byte session message ("ACP", "HEL", "TRM", "ERR", ...)."""
    body = "%04d" % GENERIC_SIZE + _field(msg_type, 3) + _field(user_id, 16)
    if msg_type == "ERR":
        body += _field(info_num, 8)
    body += _field(filler, GENERIC_SIZE - 1 - len(body))
    return (body + "\n").encode("latin-1")


class HistoryFiles:
    """The history files under a base path of the gateway's port, with the test's faults:
    per request code (or "" for all) a mode "empty", "delay", "hang" or an HTTP status, for
    every page of the code's files or for one page ("1" to "4")."""

    def __init__(self, chart, base, stopping):
        self.chart = chart
        self.base = base
        self.stopping = stopping
        self.modes = {}
        self.lock = threading.Lock()

    def set_mode(self, code, mode, delay_ms=2000, page=""):
        mode = str(mode or "")
        if mode not in ("", "normal", "empty", "delay", "hang") and not (
                mode.isdigit() and 100 <= int(mode) <= 599):
            raise ValueError(f"unknown chart history mode {mode!r}")
        with self.lock:
            if mode in ("", "normal"):
                self.modes.pop(code, None)
            else:
                self.modes[code] = (mode, max(0, int(delay_ms)), str(page or ""))
        return mode

    def answer(self, path):
        """(status, body) for a GET below the base path."""
        name = path.split("?", 1)[0][len(self.base):].lstrip("/")
        if "/" in name or not name.endswith(".dat") or len(name) < 11 or name[6] != "_":
            return 404, b"not found\n"
        code, rest = name[:6], name[7:-4]
        with self.lock:
            mode, delay_ms, page = self.modes.get(code) or self.modes.get("") or ("", 0, "")
        if page and page != rest[2:]:
            mode = ""  # the fault is another page's
        if mode == "hang":
            self.stopping.wait()
            return 503, b"stopping\n"
        if mode == "delay":
            self.stopping.wait(delay_ms / 1000)
        if mode.isdigit():
            return int(mode), f"status {mode}\n".encode()
        body = self.chart.history(code, rest[:2], rest[2:])
        if body is None:
            return 404, b"not found\n"
        return 200, b"" if mode == "empty" else body


class FeedConnection(asyncio.Protocol):
    def __init__(self, feed):
        self.feed = feed
        self.transport = None
        self.buffer = b""
        self.user_id = ""
        self.accepted = False
        self.subscriptions = {}  # request code -> [periods]
        self.heartbeat = None
        self.awaiting_echo = None
        self.sent_heartbeats = 0

    def connection_made(self, transport):
        self.transport = transport
        sock = transport.get_extra_info("socket")
        if sock is not None:
            sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self.feed.connections.add(self)
        self.feed.record(ev="connect")

    def connection_lost(self, exc):
        self.feed.connections.discard(self)
        if self.heartbeat is not None:
            self.heartbeat.cancel()
        with self.feed.chart.lock:
            self.subscriptions = {}
        self.feed.record(ev="closed")

    def write(self, data):
        if self.transport is None or self.transport.is_closing() or not data or self.feed.silent:
            return
        if self.transport.get_write_buffer_size() > MAX_QUEUED:
            self.feed.record(ev="cut", why="the client left too much unread")
            self.transport.abort()
            return
        self.transport.write(data)

    def data_received(self, data):
        self.buffer += data
        while len(self.buffer) >= 4:
            head = self.buffer[:4]
            if not head.isdigit() or not 7 <= int(head) <= MAX_MESSAGE:
                self.feed.record(ev="cut", why=f"bad length field {head!r}")
                self.transport.abort()
                return
            size = int(head)
            if len(self.buffer) < size:
                return
            message, self.buffer = self.buffer[:size], self.buffer[size:]
            self.handle(message)

    def handle(self, message):
        text = message.decode("latin-1")
        msg_type = text[4:7]
        self.feed.record(ev="msg", type=msg_type, data=text)
        if msg_type == "CON":
            self.user_id = text[7:23].rstrip()
            self.accepted = True
            self.write(generic("ACP", self.user_id))
            self.heartbeat = asyncio.get_running_loop().call_later(self.feed.heartbeat_s,
                                                                   self.beat)
        elif msg_type == "HEL":
            if message == self.awaiting_echo:
                self.awaiting_echo = None
            else:
                self.feed.record(ev="cut", why="heartbeat echo differs")
                self.transport.abort()
        elif msg_type == "REQ" and self.accepted:
            code, period = text[23:29].rstrip(), text[35:37]
            date, time = text[37:45].rstrip(), text[45:51].rstrip()
            with self.feed.chart.lock:
                if code not in self.feed.chart.codes or period not in PERIODS:
                    self.feed.record(ev="ignored", why=f"no chart data of {code!r} {period!r}")
                    return
                periods = self.subscriptions.setdefault(code, [])
                if period not in periods:
                    periods.append(period)
                # Taken under the lock: a step after it reaches this client after the replay.
                self.write(b"".join(self.feed.chart.replay(code, period, date, time)))
        elif msg_type == "DEL":
            with self.feed.chart.lock:
                self.subscriptions.pop(text[23:29].rstrip(), None)
        elif msg_type == "CLS":
            self.write(generic("TRM", self.user_id))

    def beat(self):
        if self.transport is None or self.transport.is_closing():
            return
        if self.feed.silent:
            # A silent server neither beats nor waits for an echo.
            self.awaiting_echo = None
            self.heartbeat = asyncio.get_running_loop().call_later(self.feed.heartbeat_s,
                                                                   self.beat)
            return
        if self.awaiting_echo is not None:
            self.feed.record(ev="cut", why="no heartbeat echo")
            self.transport.abort()
            return
        self.sent_heartbeats += 1
        self.awaiting_echo = generic("HEL", self.user_id, filler="%08d" % self.sent_heartbeats)
        self.write(self.awaiting_echo)
        self.heartbeat = asyncio.get_running_loop().call_later(self.feed.heartbeat_s, self.beat)

    def step_messages(self, moment):
        """This client's notices of a price step (the chart's lock is held)."""
        chart = self.feed.chart
        out = []
        for code, periods in self.subscriptions.items():
            series, kind = chart.codes[code]
            out.append(chart.tick_notice(code, periods[0], series, kind, moment))
            for period in periods:
                if period != "TK":
                    out.append(chart.bar_notice(code, period, series, kind, moment))
        return b"".join(out)


class Feed:
    """The real-time feed's TCP server on 127.0.0.1."""

    def __init__(self, chart, recorder, heartbeat_s=30.0):
        self.chart = chart
        self.recorder = recorder
        self.heartbeat_s = heartbeat_s
        # While silent every connection stays open and nothing is sent on it (no heartbeat, no
        # record, no answer), as from a server or path that died without closing it.
        self.silent = False
        self.connections = set()
        self.loop = None
        self.server = None
        chart.listeners.append(self._stepped)

    def record(self, **fields):
        if self.recorder is not None:
            self.recorder.write(**fields)

    async def start(self, port=0):
        self.loop = asyncio.get_running_loop()
        self.server = await self.loop.create_server(lambda: FeedConnection(self), "127.0.0.1",
                                                    port, backlog=128)
        return self.server.sockets[0].getsockname()[1]

    def _stepped(self, moment):
        """Called on the stepping thread with the lock held: only queues the writes."""
        if self.loop is None:
            return
        for c in list(self.connections):
            data = c.step_messages(moment)
            if data:
                self.loop.call_soon_threadsafe(c.write, data)

    def _all(self, action):
        done = threading.Event()
        count = []

        def run():
            try:
                for c in list(self.connections):
                    action(c)
                    count.append(c)
            finally:
                done.set()
        self.loop.call_soon_threadsafe(run)
        done.wait(10)
        return len(count)

    def send_error(self, info_num):
        """An "ERR" with the info number to every connection; the number of connections."""
        return self._all(lambda c: c.write(generic("ERR", c.user_id, str(info_num))))

    def drop(self):
        """Every connection cut without a word."""
        return self._all(lambda c: c.transport.abort())

    def set_silent(self, on):
        """Connections stay open and say nothing while on; the number of connections."""
        self.silent = bool(on)
        return len(self.connections)

    def set_heartbeat(self, seconds):
        """The interval of the heartbeats from each connection's next one on."""
        self.heartbeat_s = float(seconds)
        return self.heartbeat_s

    def close(self):
        for c in list(self.connections):
            c.transport.abort()
        if self.server is not None:
            self.server.close()
