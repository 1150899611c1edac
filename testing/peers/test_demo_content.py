"""What the demo starts with beyond the default scenario: the demo customer's portfolio played
over the past business days, and the XML news feed with its account and its file-name rules."""

import base64
import datetime
import json
import os
import re
import tempfile
import unittest
import zlib

from broker import api, demo_dates, master, model, news_feed, portfolio, state
from broker import clock as clk
from broker.clock import STAMP, Calendar

NOW = datetime.datetime(2024, 3, 13, 11, 0, 0)  # a Wednesday
AUTH = "Basic " + base64.b64encode(b"varenda:829152683918256841").decode()


def played_broker(plan=None, now=NOW):
    data = master.load({})
    plan = plan or portfolio.load()
    data.scenario["clock"] = portfolio.start_moment(plan, now, Calendar(data.holidays)).strftime(
        STAMP)
    broker = state.Broker(data)
    portfolio.apply(broker, api.GatewayApi(broker), plan)
    return broker


class DemoPortfolio(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.broker = played_broker()
        cls.account = cls.broker.account(portfolio.load()["loginId"])

    def test_orders_of_every_kind_the_order_screens_show(self):
        orders = self.account.orders
        by_id = {o.order_id: o for o in orders}

        def first_filled_ifd(o):
            parent = by_id.get(o.parent_id)
            return (o.composite == model.IFD_SECOND and o.status == model.WORKING
                    and parent is not None and parent.status == model.EXECUTED)

        def relay_parent_of_two(o):
            return o.active and sum(c.parent_id == o.order_id for c in orders) == 2

        cases = [
            ("working single", lambda o: o.active and o.composite == model.SINGLE
             and o.trail_distance is None and o.order_type == model.LIMIT),
            ("waiting If-Done", lambda o: o.composite == model.IFD_SECOND
             and o.status == model.WAITING),
            ("OCO", lambda o: o.active and o.composite == model.OCO_SECOND),
            ("If-Done-OCO", lambda o: o.active and o.composite == model.IFDOCO_STOP),
            ("If-Done whose first order filled", first_filled_ifd),
            ("relay parent with two children", relay_parent_of_two),
            ("trailing stop", lambda o: o.active and o.trail_distance is not None),
            ("stop-limit", lambda o: o.active and o.order_type == model.STOP_LIMIT),
            ("filled market order", lambda o: o.order_type == model.MARKET
             and o.status == model.EXECUTED and o.composite == model.SINGLE),
        ]
        for name, found in cases:
            with self.subTest(name):
                self.assertTrue(any(found(o) for o in orders))

    def test_positions_executions_withdrawals_and_every_cash_type(self):
        a = self.account
        positions = a.open_contracts()
        self.assertTrue(any(c.product.quote != "JPY" for c in positions), "no non-JPY position")
        self.assertTrue(any(c.possible == 0 for c in positions), "no fully held position")
        self.assertTrue(any(c.possible > 0 for c in positions), "no settleable position")
        self.assertGreaterEqual(len({e.at.date() for e in a.executions}), 3)
        self.assertIn(model.NETTING, {e.special for e in a.executions})
        self.assertEqual({"0", "2"}, {w.status for w in a.withdrawals})  # registered and paid
        self.assertEqual(set(model.CASH_TYPES), {e.flow_type for e in a.cash_events})
        self.assertEqual(a.cash, sum(e.amount for e in a.cash_events))
        # Everything lies in the past of the demo's start.
        self.assertLess(max(o.ordered_at for o in a.orders), NOW)

    def test_the_default_scenario_starts_every_account_as_its_data_says(self):
        broker = state.Broker(master.load({}))
        a = broker.account("zq100001")
        self.assertEqual(([], [], [], [model.CASH_DEPOSIT]),
                         (a.orders, a.contracts, a.withdrawals,
                          [e.flow_type for e in a.cash_events]))

    def test_a_step_the_broker_refuses_stops_the_play(self):
        plan = {"loginId": "zq100001", "days": 2, "steps": [
            {"day": 0, "time": "09:00", "prices": {"USD/JPY": "150.000"}},
            {"day": 1, "time": "09:00", "request": "order/neworder/NewOrderSingle",
             "body": {"productId": "SPOT_USD/JPY", "buySellType": "3", "orderType": "0",
                      "orderPrice": "120.000", "orderAmount": "10000", "expirationType": "2"}}]}
        with self.assertRaisesRegex(portfolio.PortfolioError, "step 1.*OR-0001005"):
            played_broker(plan)
        backwards = dict(plan, steps=[dict(plan["steps"][0], day=1), plan["steps"][0]])
        with self.assertRaisesRegex(portfolio.PortfolioError, "before the step above"):
            played_broker(backwards)


def pdf_text(document):
    """The text a viewer finds on the page: the shown glyph strings read through the document's
    ToUnicode map (one line per shown string)."""
    streams = {}
    for match in re.finditer(rb"(\d+) 0 obj\n<<([^<>]*)>>\nstream\n", document):
        length = int(re.search(rb"/Length (\d+)", match.group(2)).group(1))
        data = document[match.end():match.end() + length]
        if b"/FlateDecode" in match.group(2):
            data = zlib.decompress(data)
        streams[int(match.group(1))] = data
    to_unicode = int(re.search(rb"/ToUnicode (\d+) 0 R", document).group(1))
    glyphs = {int(g, 16): bytes.fromhex(u.decode()).decode("utf-16-be") for g, u in
              re.findall(rb"<([0-9A-F]{4})> <([0-9A-F]+)>", streams[to_unicode])}
    contents = int(re.search(rb"/Contents (\d+) 0 R", document).group(1))
    return ["".join(glyphs[int(h[i:i + 4], 16)] for i in range(0, len(h), 4))
            for h in re.findall(rb"<([0-9A-F]+)> Tj", streams[contents])]


class AgreementDocuments(unittest.TestCase):
    def test_a_document_shows_its_title_clauses_and_dates(self):
        data = master.load({})
        for doc in data.documents:
            with self.subTest(doc["agreementDocumentId"]):
                pdf = api.agreement_document(doc, NOW)
                self.assertTrue(pdf.startswith(b"%PDF-1.4") and pdf.rstrip().endswith(b"%%EOF"))
                self.assertIn(b"/FontFile2", pdf)  # the face travels with the document
                text = pdf_text(pdf)
                self.assertEqual(doc["agreementCategoryName"], text[0])
                whole = "".join(text)
                for clause in doc["clauses"]:
                    self.assertIn(clause, whole)
                applied = clk.parse_ymd(doc["applyYmdDate"])
                self.assertIn(f"適用日　{applied.year}年{applied.month}月{applied.day}日", whole)
                self.assertIn("交付日　2024年3月13日", whole)


CALENDAR = Calendar(master.load({}).holidays)


class NewsFeed(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # The feed with its items that name files the server refuses, as tests ask for it.
        cls.feed = news_feed.load(NOW, CALENDAR, hostile_names=True)

    def get(self, name, auth=AUTH):
        return self.feed.answer(news_feed.BASE + name, auth)

    def test_index_headlines_and_articles_as_the_news_service_reads_them(self):
        import xml.dom.minidom
        status, _, body = self.get("index.xml")
        self.assertEqual(200, status)
        files = xml.dom.minidom.parseString(body).documentElement.getElementsByTagName("file")
        dates = [f.firstChild.data for f in files]
        self.assertIn("20240313", dates)  # the days count back from today
        self.assertIn("20240312", dates)
        actions, names = set(), []
        for date in dates:
            status, _, body = self.get(f"index_{date}.xml")
            self.assertEqual(200, status, date)
            for item in xml.dom.minidom.parseString(body).documentElement.getElementsByTagName(
                    "item"):
                self.assertEqual(date, item.getAttribute("ldate").replace("-", ""))
                actions.add(item.getAttribute("action"))
                if item.getAttribute("action") == "add" and news_feed.plain_name(
                        item.getAttribute("filenm")):
                    names.append(item.getAttribute("filenm"))
        self.assertEqual({"add", "del"}, actions)
        for name in names:
            with self.subTest(name=name):
                status, _, body = self.get(name)
                news = xml.dom.minidom.parseString(body).documentElement
                self.assertEqual((200, 1, 1), (status, len(news.getElementsByTagName("headline")),
                                               len(news.getElementsByTagName("comment"))))

    def test_requests_without_the_account_or_for_other_names_are_refused(self):
        wrong = "Basic " + base64.b64encode(b"varenda:guess").decode()
        cases = [  # name, authorization, status
            ("index.xml", None, 401),
            ("index.xml", wrong, 401),
            ("index.xml", "Basic !!!", 401),
            ("../x", AUTH, 404),
            ("a/b", AUTH, 404),
            ("%2e%2e%2fx", AUTH, 404),
            ("..%2fdata%2fnews%2ffeed.json", AUTH, 404),
            (".hidden", AUTH, 404),
            ("N0000000101.xml%00", AUTH, 404),
            ("missing.xml", AUTH, 404),
        ]
        for name, auth, status in cases:
            with self.subTest(name=name, auth=auth):
                self.assertEqual(status, self.get(name, auth)[0])
        # The feed lists the hostile names as a hostile vendor would.
        listed = b"".join(self.feed.files[n] for n in self.feed.files if n.startswith("index_"))
        self.assertIn(b'filenm="../x"', listed)
        self.assertIn(b'filenm="a/b"', listed)

    def test_a_feed_file_whose_article_names_leave_the_folder_is_refused(self):
        with open(news_feed.FEED_FILE, encoding="utf-8") as f:
            data = json.load(f)
        data["articles"]["../escape.xml"] = {"headline": "h", "comment": "c"}
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "feed.json")
            with open(path, "w", encoding="utf-8") as f:
                json.dump(data, f)
            with self.assertRaisesRegex(ValueError, "escape.xml"):
                news_feed.load(NOW, CALENDAR, path)


# Moments the demo may start at: before the day's first article, early on a Monday (the weekend
# and the Friday behind it), a Saturday, and a plain working morning.
MOMENTS = [
    ("06:40 on a Wednesday", datetime.datetime(2024, 3, 13, 6, 40)),
    ("03:00 on a Monday", datetime.datetime(2024, 3, 11, 3, 0)),
    ("a Monday morning", datetime.datetime(2024, 3, 11, 9, 30)),
    ("a Saturday", datetime.datetime(2024, 3, 16, 12, 0)),
    ("after Good Friday", datetime.datetime(2024, 4, 1, 8, 0)),
]


class DemoReadsTrue(unittest.TestCase):
    """The demo's written content reads as a broker's whenever it runs: nothing dated after the
    present, days that are business days, the newest close to the present, and no test item."""

    def check_stamps(self, what, stamps, now):
        latest = max(stamps)
        self.assertLessEqual(latest, now.strftime(STAMP), what)
        for stamp in stamps:
            self.assertTrue(CALENDAR.is_business_day(clk.parse_ymd(stamp[:8])), (what, stamp))
        # The newest is dated on one of the last two business days up to the present.
        newest_allowed = demo_dates.latest_business_day(now, CALENDAR)
        self.assertGreaterEqual(clk.parse_ymd(latest[:8]), CALENDAR.shift(newest_allowed, -1),
                                what)

    def test_the_feed_lists_recent_business_days_up_to_the_present(self):
        import xml.dom.minidom
        for name, now in MOMENTS:
            with self.subTest(name):
                feed = news_feed.load(now, CALENDAR)
                files = feed.files
                dates = [f.firstChild.data for f in xml.dom.minidom.parseString(
                    files["index.xml"]).documentElement.getElementsByTagName("file")]
                # The news list reads the two newest days.
                self.assertGreaterEqual(len(dates), 2, dates)
                stamps = []
                for date in dates:
                    for item in xml.dom.minidom.parseString(
                            files[f"index_{date}.xml"]).documentElement.getElementsByTagName(
                                "item"):
                        self.assertTrue(news_feed.plain_name(item.getAttribute("filenm")),
                                        item.getAttribute("headline"))
                        stamps.append(item.getAttribute("ldate").replace("-", "") +
                                      item.getAttribute("ltime").replace(":", ""))
                self.check_stamps("feed", stamps, now)

    def test_the_feed_lists_an_item_once_its_time_has_come(self):
        moment = [datetime.datetime(2024, 3, 13, 8, 45, 29)]
        feed = news_feed.load(lambda: moment[0], CALENDAR)
        self.assertNotIn(b"N0000000002.xml", feed.files["index_20240313.xml"])
        moment[0] += datetime.timedelta(seconds=1)
        self.assertIn(b"N0000000002.xml", feed.files["index_20240313.xml"])

    def test_gateway_news_and_notices_are_laid_out_up_to_the_present(self):
        for name, now in MOMENTS:
            with self.subTest(name):
                data = master.load({})
                demo_dates.apply(data, now, CALENDAR)
                for what, records, key in (("news", data.news, "newsTimestamp"),
                                           ("notices", data.notices, "messageStartDatetime")):
                    self.check_stamps(what, [r[key] for r in records], now)
                # The articles keep their order and their times of day.
                original = master.load({}).news
                self.assertEqual([n["newsId"] for n in original],
                                 [n["newsId"] for n in data.news])
                self.assertEqual([n["newsTimestamp"][8:] for n in original],
                                 [n["newsTimestamp"][8:] for n in data.news])

if __name__ == "__main__":
    unittest.main()
