"""The simulated broker's chart data (broker/chart.py): the history files and the real-time feed cut
from the broker's own market, in process and as the broker process serves them.

Every feed client and broker process is on 127.0.0.1, and every wait has a deadline.
"""

import asyncio
import datetime
import http.client
import os
import random
import shutil
import socket
import statistics
import tempfile
import time
import unittest

import brokertest
import peerlib
from broker import chart
from broker import market as mkt
from test_sim_broker import BrokerProcess

DEADLINE = 10.0
USD0, USD1 = "QJ0101", "QJ0201"  # USD/JPY trade prices, bids


def records(data):
    """The 103-byte records of a history file as lists of their field texts (padding cut)."""
    assert len(data) % chart.RECORD_SIZE == 0, len(data)
    widths = [8, 6] + [8] * 11
    out = []
    for at in range(0, len(data), chart.RECORD_SIZE):
        rec = data[at:at + chart.RECORD_SIZE].decode("latin-1")
        assert rec.endswith("\n"), rec
        fields, pos = [], 0
        for w in widths:
            fields.append(rec[pos:pos + w].rstrip())
            pos += w
        out.append(fields)
    return out


def notice_fields(message):
    """type, code, period, date, time, open, high, low, close, volume, current volume, trade date
    of a 152-byte real-data notice."""
    text = message.decode("latin-1")
    assert len(text) == chart.NOTICE_SIZE and text.endswith("\n"), text
    cut = lambda at, w: text[at:at + w].rstrip()  # noqa: E731
    return {"type": text[4:7], "code": cut(7, 6), "period": cut(19, 2), "date": cut(21, 8),
            "time": cut(29, 6), "open": cut(35, 8), "high": cut(43, 8), "low": cut(51, 8),
            "close": cut(59, 8), "currVolume": cut(107, 8), "volume": cut(115, 8),
            "tradeDate": cut(131, 8)}


def bar_of_notice(n):
    """A replayed "241" as the history record of the same bar."""
    return [n["date"], n["time"], n["open"], n["high"], n["low"], n["close"]]


def digits(product, price):
    return str(int(price * 10 ** product.decimals))


def generic(msg_type, user_id="", info_num="", filler=""):
    return chart.generic(msg_type, user_id, info_num, filler)


class FeedClient:
    """A feed client over asyncio streams that reads whole messages."""

    def __init__(self, reader, writer):
        self.reader, self.writer = reader, writer

    @classmethod
    async def connect(cls, port):
        reader, writer = await asyncio.open_connection("127.0.0.1", port)
        return cls(reader, writer)

    async def send(self, data):
        self.writer.write(data)
        await self.writer.drain()

    async def message(self):
        head = await asyncio.wait_for(self.reader.readexactly(4), DEADLINE)
        rest = await asyncio.wait_for(self.reader.readexactly(int(head) - 4), DEADLINE)
        return head + rest

    async def login(self, user="demo0001"):
        await self.send(generic("CON", user))
        accepted = await self.message()
        assert accepted[4:7] == b"ACP", accepted
        return accepted

    async def request(self, code, period, date, time_text, user="demo0001"):
        text = ("0128REQ" + user.ljust(16) + code.ljust(6) + "NNNNNN" + period + date.ljust(8) +
                time_text.ljust(6)).ljust(127) + "\n"
        await self.send(text.encode("latin-1"))

    async def messages(self, count):
        return [await self.message() for _ in range(count)]

    def close(self):
        self.writer.close()


class ChartData(unittest.TestCase):
    """The files and replays of a chart market over an in-process broker."""

    def setUp(self):
        self.sim = brokertest.Sim()
        self.chart = chart.ChartMarket(self.sim.broker)

    def test_every_listed_pair_has_both_codes_and_an_unknown_file_is_missing(self):
        # Every pair the client shows (the broker's list without the dropped pairs, a pair that
        # cannot be traded among them) has its chart codes in the shipped product file.
        traded = {p.pair for p in self.sim.broker.data.products if not p.drop}
        rows = [r for r in chart.read_chart_products() if r[0] in traded]
        self.assertEqual(sorted(traded), sorted(r[0] for r in rows))
        front = self.sim.broker.front.strftime("%Y%m%d")
        for pair, code0, code1 in rows:
            for code in (code0, code1):
                with self.subTest(code=code):
                    daily = records(self.chart.history(code, "DY", ""))
                    self.assertEqual(["ZZZZZZZZ", "000000", front], daily[0][:3])
                    self.assertEqual(chart.DAILY_BARS, len(daily) - 1)
                    self.assertEqual({"999999"}, {r[1] for r in daily[1:]})
                    self.assertTrue(all(r[0] < front for r in daily[1:]))
                    for period in ("05", "15", "30", "60", "2H", "4H", "WK", "MN"):
                        rs = records(self.chart.history(code, period, ""))
                        self.assertEqual("ZZZZZZZZ", rs[0][0], period)
                        self.assertTrue(all(f.isdigit() for r in rs[1:] for f in r[:12]), period)
                    for page in chart.PAGES:
                        rs = records(self.chart.history(code, "01", page))
                        self.assertEqual(page == "1", rs[0][0] == "ZZZZZZZZ")
        dropped = next(p.pair for p in self.sim.broker.data.products if p.drop)
        dropped_code = next(r[1] for r in chart.read_chart_products() if r[0] == dropped)
        for code, period, page in (("QJ9999", "DY", ""), (dropped_code, "DY", ""),
                                   (USD0, "01", ""), (USD0, "01", "5"), (USD0, "DY", "1"),
                                   (USD0, "TK", ""), (USD0, "XX", "")):
            with self.subTest(missing=(code, period, page)):
                self.assertIsNone(self.chart.history(code, period, page))

    def test_prices_are_digits_with_the_decimals_implied_and_bids_carry_no_volume(self):
        q = self.sim.broker.market.quote("SPOT_USD/JPY")
        p = q.product
        self.sim.broker.step(30)
        page = records(self.chart.history(USD0, "01", "1"))
        self.assertEqual("150000", digits(p, 150))
        bids = records(self.chart.history(USD1, "01", "1"))
        last_trade, last_bid = page[-1], bids[-1]
        self.assertEqual(last_trade[:2], last_bid[:2])
        # The trade price is the mid rounded to a tick: a fixed distance above the bid.
        offset = int(digits(p, q.last)) - int(digits(p, q.bid))
        self.assertEqual(int(last_bid[5]) + offset, int(last_trade[5]))
        self.assertNotEqual("99999999", last_trade[10])
        self.assertEqual("99999999", last_bid[10])
        eur = records(self.chart.history("QJ0104", "DY", ""))
        self.assertEqual(6, len(eur[-1][5]), eur[-1])  # 1.08xxx as 108xxx

    def test_minute_pages_join_without_gap_and_with_the_replay_equal_the_broker_bars(self):
        self.sim.broker.step(150)
        pages = [records(self.chart.history(USD0, "01", page)) for page in "4321"]
        marker = pages[-1].pop(0)
        bars = [r for page in pages for r in page]
        self.assertEqual(4 * chart.PAGE_BARS, len(bars))
        moments = [datetime.datetime.strptime(r[0] + r[1], "%Y%m%d%H%M%S") for r in bars]
        self.assertEqual({datetime.timedelta(minutes=1)},
                         {b - a for a, b in zip(moments, moments[1:])})
        now = self.sim.broker.now()
        self.assertEqual([now.strftime("%Y%m%d"), now.strftime("%H%M00")], [marker[2], marker[1]])
        replay = [notice_fields(n) for n in self.chart.replay(USD0, "01", marker[2], marker[1])]
        self.assertEqual(["241"], sorted({n["type"] for n in replay}))
        joined = [r[:6] for r in bars] + [bar_of_notice(n) for n in replay]
        series, kind = self.chart.codes[USD0]
        own = [self.chart.history_record(series, kind, "01", b)
               for b in series.bars("01", self.sim.broker.front)]
        self.assertEqual([r[:6] for r in records(b"".join(own))][-len(joined):], joined)

    def test_periods_aggregate_minutes_and_days(self):
        self.sim.broker.step(600)
        minutes = records(self.chart.history(USD0, "01", "1"))[1:]
        fives = records(self.chart.history(USD0, "05", ""))[1:]
        last = fives[-1]
        inside = [r for r in minutes if r[0] == last[0] and last[1] <= r[1] < "%02d%02d00" % divmod(
            int(last[1][:2]) * 60 + int(last[1][2:4]) + 5, 60)]
        self.assertEqual(5, len(inside))
        self.assertEqual([inside[0][2], str(max(int(r[3]) for r in inside)),
                          str(min(int(r[4]) for r in inside)), inside[-1][5],
                          str(sum(int(r[10]) for r in inside))],
                         [last[2], last[3], last[4], last[5], last[10]])
        days = records(self.chart.history(USD1, "DY", ""))[1:]
        weeks = records(self.chart.history(USD1, "WK", ""))[1:]
        week = weeks[-2]
        start = datetime.datetime.strptime(week[0], "%Y%m%d").date()
        same = [r for r in days if datetime.datetime.strptime(r[0], "%Y%m%d").date()
                .isocalendar()[:2] == start.isocalendar()[:2]]
        self.assertEqual([same[0][0], "999999", same[0][2], str(max(int(r[3]) for r in same)),
                          str(min(int(r[4]) for r in same)), same[-1][5]], week[:6])


class SeededPast(unittest.TestCase):
    """The seeded past has the scale of the days the market walks itself."""

    def test_a_walked_day_and_minute_are_the_size_of_the_seeded_ones(self):
        # Guards the daily candles of the played days, about ten times those of the seeded past
        # (which moved as a few minutes of the walk moves).
        sim = brokertest.Sim()
        broker = sim.broker
        day_steps = int(24 * 60 * 60 / broker.market.step_seconds)
        for pair in ("USD/JPY", "TRY/JPY"):
            with self.subTest(pair):
                product = broker.data.product(pair)
                seeded = [b.high - b.low for b in broker.market.quote(product.product_id).bars]
                # One product's market, walked through a whole business day from its last close.
                market = mkt.Market([product], random.Random(7), broker.calendar, broker.front,
                                    0, broker.market.step_seconds)
                walked = []
                for _ in range(3):
                    for _ in range(day_steps):
                        market.step()
                    q = market.quote(product.product_id)
                    walked.append(q.high - q.low)
                    market.roll(broker.front)
                ratio = statistics.median(walked) / statistics.median(seeded)
                self.assertTrue(0.4 < ratio < 2.5, (pair, ratio))
                # The chart's own seeded days and minutes: the same scale, and each bar opens at
                # the close before it.
                series = next(s for s in chart.ChartMarket(broker).series if s.product is product)
                days = series.days(broker.front)
                older = [b.high - b.low for b in series.older]
                self.assertTrue(0.6 < statistics.median(older) / statistics.median(seeded) < 1.6)
                self.assertEqual([], [(a.start, b.start) for a, b in zip(days, days[1:])
                                      if b.open != a.close])
                minute = [b.high - b.low for b in series.minutes[-2000:]]
                walked_minute = []
                for _ in range(100):
                    q = market.quote(product.product_id)
                    q.high = q.low = q.bid
                    for _ in range(int(60 / broker.market.step_seconds)):
                        market.step()
                    walked_minute.append(q.high - q.low)
                ratio = statistics.median(walked_minute) / statistics.median(minute)
                self.assertTrue(0.4 < ratio < 2.5, (pair, "minutes", ratio))


class Feed(unittest.TestCase):
    """The feed over TCP from an in-process broker that a test steps."""

    def run_feed(self, body, heartbeat=30.0):
        sim = brokertest.Sim()
        sim.login()
        market = chart.ChartMarket(sim.broker)

        async def main():
            feed = chart.Feed(market, None, heartbeat)
            port = await feed.start()
            try:
                await asyncio.wait_for(body(sim, market, feed, port), 6 * DEADLINE)
            finally:
                feed.close()
        asyncio.run(main())

    def test_replay_then_every_step_a_tick_at_the_gateway_price_and_a_rolling_bar(self):
        async def body(sim, market, feed, port):
            loop = asyncio.get_running_loop()
            client = await FeedClient.connect(port)
            await client.login()
            marks = {}
            for code in (USD0, USD1):
                marker = records(market.history(code, "05", ""))[0]
                marks[code] = marker
                await client.request(code, "05", marker[2], marker[1])
            # Nothing has traded since the clock's start: the bar in progress has no steps yet.
            self.assertEqual([], market.replay(USD0, "05", marks[USD0][2], marks[USD0][1]))
            # The answer to CLS shows that the broker has taken both requests.
            await client.send(generic("CLS", "demo0001"))
            self.assertEqual(b"TRM", (await client.message())[4:7])
            served = next(iter(feed.connections)).transport.get_extra_info("socket")
            self.assertTrue(served.getsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY))
            start = sim.broker.now()
            await loop.run_in_executor(None, sim.broker.step, 300)
            got = [notice_fields(m) for m in await client.messages(300 * 4)]
            ticks = {code: [n for n in got if n["code"] == code and n["type"] == "211"]
                     for code in (USD0, USD1)}
            bars = [n for n in got if n["code"] == USD0 and n["type"] == "241"]
            self.assertEqual([300, 300], [len(ticks[USD0]), len(ticks[USD1])])
            self.assertEqual(300, len(bars))
            # The gateway's price of the moment: the trade price for kind 0, the bid for kind 1.
            reply = sim.call("price/GetLatestPrice", {})
            row = next(r for r in reply.body["priceList"] if r["productId"] == "SPOT_USD/JPY")
            self.assertEqual(row["tradePrice"].replace(".", ""), ticks[USD0][-1]["close"])
            self.assertEqual(row["bidStreamingPrice"].replace(".", ""), ticks[USD1][-1]["close"])
            # One step a second from 09:00: the 09:05 bar starts within the 300 seconds, and the
            # last "241" holds the steps of its bar.
            moments = [start + datetime.timedelta(seconds=n) for n in range(1, 301)]
            self.assertEqual(["090000", "090500"], sorted({b["time"] for b in bars}))
            rolled = next(n for n, m in enumerate(moments) if m.minute == 5)
            self.assertEqual(("090000", "090500"), (bars[rolled - 1]["time"], bars[rolled]["time"]))
            self.assertEqual(bars[rolled]["open"], bars[rolled]["close"])
            self.assertEqual(str(300 - rolled), bars[-1]["currVolume"])
            # History and replay from its marker are the broker's own five-minute bars.
            data = records(market.history(USD0, "05", ""))
            replay = [notice_fields(n) for n in market.replay(USD0, "05", data[0][2], data[0][1])]
            series, kind = market.codes[USD0]
            own = records(b"".join(market.history_record(series, kind, "05", b)
                                   for b in series.bars("05", sim.broker.front)))
            self.assertEqual([r[:6] for r in own],
                             [r[:6] for r in data[1:]] + [bar_of_notice(n) for n in replay])
            self.assertEqual(["090500"], [n["time"] for n in replay])
            self.assertEqual(bars[-1], replay[0] | {"tradeDate": bars[-1]["tradeDate"]})

            # DEL ends a code; CLS is answered with TRM.
            await client.send(("0128DEL" + "demo0001".ljust(16) + USD1 + "NNNNNN").ljust(127)
                              .encode() + b"\n")
            await client.send(generic("CLS", "demo0001"))
            self.assertEqual(b"TRM", (await client.message())[4:7])
            await loop.run_in_executor(None, sim.broker.step, 1)
            after = [notice_fields(m) for m in await client.messages(2)]
            self.assertEqual({USD0}, {n["code"] for n in after})
            client.close()
        self.run_feed(body)

    def test_tick_history_and_replay_hold_the_day_ticks(self):
        async def body(sim, market, feed, port):
            loop = asyncio.get_running_loop()
            await loop.run_in_executor(None, sim.broker.step, 20)
            ticks = records(market.history(USD1, "TK", "1"))
            self.assertEqual("ZZZZZZZZ", ticks[0][0])
            self.assertEqual(20, len(ticks) - 1)
            client = await FeedClient.connect(port)
            await client.login()
            # Requests for data the broker has not: nothing comes back before the CLS's answer.
            await client.request("QJ9999", "TK", ticks[1][0], ticks[1][1])
            await client.request(USD1, "XX", ticks[1][0], ticks[1][1])
            await client.send(generic("CLS", "demo0001"))
            self.assertEqual(b"TRM", (await client.message())[4:7])
            await client.request(USD1, "TK", ticks[1][0], ticks[1][1])
            # Replayed before anything else: the request is taken before the next step.
            replay = [notice_fields(m) for m in await client.messages(20)]
            self.assertEqual([r[1] for r in ticks[1:]], [n["time"] for n in replay])
            self.assertEqual([r[5] for r in ticks[1:]], [n["close"] for n in replay])
            await loop.run_in_executor(None, sim.broker.step, 1)
            live = notice_fields(await client.message())
            self.assertEqual(("211", "TK"), (live["type"], live["period"]))
            client.close()
        self.run_feed(body)

    def test_heartbeat_echo_is_checked(self):
        async def body(sim, market, feed, port):
            client = await FeedClient.connect(port)
            await client.login()
            beat = await client.message()
            self.assertEqual(b"HEL", beat[4:7])
            await client.send(beat)
            second = await client.message()
            self.assertEqual(b"HEL", second[4:7])
            self.assertNotEqual(beat, second)
            # Unanswered: at the next beat the broker cuts the connection.
            self.assertEqual(b"", await asyncio.wait_for(client.reader.read(), DEADLINE))
            client.close()
        self.run_feed(body, heartbeat=0.2)

    def test_a_broken_length_field_cuts_the_connection(self):
        async def body(sim, market, feed, port):
            client = await FeedClient.connect(port)
            await client.send(b"0003REQ")
            self.assertEqual(b"", await asyncio.wait_for(client.reader.read(), DEADLINE))
            client.close()
        self.run_feed(body)


class BrokerProcessChart(unittest.TestCase):
    """The broker process: the feed's port, the files over HTTPS and the admin commands."""

    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp()
        peerlib.make_certs(cls.dir)
        cls.ports = os.path.join(cls.dir, "ports.txt")
        cls.broker = BrokerProcess(["--cert", os.path.join(cls.dir, "localhost.pem"),
                                    "--key", os.path.join(cls.dir, "localhost.key"),
                                    "--lifetime", "60", "--ports-file", cls.ports],
                                   os.path.join(cls.dir, "ca.pem"))
        line = cls.broker.proc.stdout.readline().split()
        assert line[0] == "FEED", line
        cls.feed_port = int(line[1])

    @classmethod
    def tearDownClass(cls):
        cls.broker.stop()
        shutil.rmtree(cls.dir)

    def get(self, name, timeout=DEADLINE):
        conn = http.client.HTTPSConnection(
            "localhost", self.broker.port, context=self.broker.tls, timeout=timeout)
        try:
            conn.request("GET", "/hist/" + name)
            resp = conn.getresponse()
            return resp.status, resp.read()
        finally:
            conn.close()

    def test_ports_file_names_the_feed(self):
        with open(self.ports, encoding="utf-8") as f:
            self.assertEqual(f"gateway {self.broker.port}\npush {self.broker.push_port}\n"
                             f"feed {self.feed_port}\n", f.read())

    def test_history_files_and_their_faults(self):
        status, body = self.get(USD0 + "_DY.dat")
        self.assertEqual(200, status)
        self.assertEqual(chart.DAILY_BARS + 1, len(body) // chart.RECORD_SIZE)
        self.assertEqual(404, self.get("QJ9999_DY.dat")[0])
        self.assertEqual(404, self.get("QJ0101_01.dat")[0])
        try:
            cases = [({"code": USD0, "mode": "empty"}, USD0 + "_DY.dat", (200, b"")),
                     ({"code": USD0, "mode": "503"}, USD0 + "_011.dat", 503),
                     ({"code": "", "mode": "404"}, USD1 + "_05.dat", 404)]
            for args, name, want in cases:
                with self.subTest(args=args):
                    self.assertEqual(200, self.broker.admin("chart-history", args)[0])
                    got = self.get(name)
                    self.assertEqual(want, got if isinstance(want, tuple) else got[0])
                    self.broker.admin("chart-history", {"code": args["code"], "mode": ""})
            self.broker.admin("chart-history", {"code": USD1, "mode": "delay", "delayMs": 400})
            started = time.monotonic()
            self.assertEqual(200, self.get(USD1 + "_DY.dat")[0])
            self.assertGreaterEqual(time.monotonic() - started, 0.4)
            self.broker.admin("chart-history", {"code": USD1, "mode": "hang"})
            with self.assertRaises(socket.timeout):
                self.get(USD1 + "_DY.dat", timeout=0.5)
            self.assertEqual(400, self.broker.admin("chart-history", {"mode": "sideways"})[0])
        finally:
            self.broker.admin("chart-history", {"code": USD0, "mode": ""})
            self.broker.admin("chart-history", {"code": USD1, "mode": ""})
            self.broker.admin("chart-history", {"code": "", "mode": ""})

    def test_admin_sends_errors_and_drops_connections(self):
        async def body():
            clients = [await FeedClient.connect(self.feed_port) for _ in range(2)]
            for c in clients:
                await c.login()
            status, answer = self.broker.admin("chart-error", {"infoNum": "ERR00201"})
            self.assertEqual((200, 2), (status, answer["connections"]))
            for c in clients:
                err = (await c.message()).decode("latin-1")
                self.assertEqual(("ERR", "ERR00201"), (err[4:7], err[23:31]))
            status, answer = self.broker.admin("chart-drop")
            self.assertEqual((200, 2), (status, answer["connections"]))
            for c in clients:
                self.assertEqual(b"", await asyncio.wait_for(c.reader.read(), DEADLINE))
                c.close()
            # The feed still takes new connections.
            again = await FeedClient.connect(self.feed_port)
            await again.login()
            again.close()
        asyncio.run(asyncio.wait_for(body(), 3 * DEADLINE))


if __name__ == "__main__":
    unittest.main()
