"""The XML news feed of the demo, as the client's news service reads it.

  GET <base>index.xml               the master index: one <file updateDate updateTime> per day,
                                    its text the day (YYYYMMDD)
  GET <base>index_YYYYMMDD.xml      the day's headline file: <item action ldate ltime refcd
                                    headline filenm/> per item ("add" or "del")
  GET <base><filenm>                an article: <news><headline/><comment/></news>

Every request needs HTTP basic authentication with the feed's account; without it the answer is
401 with a challenge. The days and articles are the data file data/news/feed.json; its days are
counted back from today (0 today, -1 yesterday, ...), so the demo always shows recent news.

Only plain file names are served: a name with a "/", a backslash, a leading "." or a control
character ("../x", "a/b") is refused with 404 whatever the data holds, so no request reaches
anything but the rendered files. The feed itself may list such names (as a hostile feed would):
the client must refuse them on its side too.
"""

import base64
import datetime
import hmac
import json
import os
import re
import urllib.parse
from xml.sax.saxutils import escape, quoteattr

FEED_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data", "news", "feed.json")
BASE = "/varenda-i/"
_PLAIN_NAME = re.compile(r"[A-Za-z0-9_-][A-Za-z0-9_.-]{0,127}")


def plain_name(name):
    """True for a file name the feed serves: one path component, no leading dot."""
    return bool(_PLAIN_NAME.fullmatch(name))


class NewsFeed:
    def __init__(self, data, today):
        """data: the parsed feed file; today: a date."""
        self.user = data["user"]
        self.password = data["password"]
        self.files = {}
        index = []
        for day in data["days"]:
            date = today + datetime.timedelta(days=int(day["offset"]))
            ymd, dashed = date.strftime("%Y%m%d"), date.strftime("%Y-%m-%d")
            items = day["items"]
            lines = [f'<headlines date="{ymd}">']
            for item in items:
                lines.append("  <item action={} ldate={} ltime={} refcd={} headline={} "
                             "filenm={}/>".format(*(quoteattr(v) for v in (
                                 item["action"], dashed, item["time"], item["refcd"],
                                 item["headline"], item["filenm"]))))
            lines.append("</headlines>")
            self._add(f"index_{ymd}.xml", lines)
            last = max((item["time"] for item in items), default="00:00:00")
            index.append(f"  <file updateDate={quoteattr(dashed)} "
                         f"updateTime={quoteattr(last)}>{ymd}</file>")
        self._add("index.xml", ["<newsindex>"] + index + ["</newsindex>"])
        for name, article in data["articles"].items():
            if not plain_name(name):
                raise ValueError(f"feed article name {name!r} is not a plain file name")
            self._add(name, ["<news>", f"  <headline>{escape(article['headline'])}</headline>",
                             f"  <comment>{escape(article['comment'])}</comment>", "</news>"])

    def _add(self, name, lines):
        self.files[name] = ('<?xml version="1.0" encoding="UTF-8"?>\n' +
                            "\n".join(lines) + "\n").encode("utf-8")

    def authorized(self, header):
        if not header or not header.startswith("Basic "):
            return False
        try:
            given = base64.b64decode(header[6:], validate=True)
        except ValueError:
            return False
        wanted = f"{self.user}:{self.password}".encode("utf-8")
        return hmac.compare_digest(given, wanted)

    def answer(self, path, authorization):
        """(status, headers, body) of a GET of `path` below BASE."""
        if not self.authorized(authorization):
            return 401, [("WWW-Authenticate", 'Basic realm="news"')], b"authorization required\n"
        name = urllib.parse.unquote(urllib.parse.urlsplit(path).path[len(BASE):])
        body = self.files.get(name) if plain_name(name) else None
        if body is None:
            return 404, [], b"not found\n"
        return 200, [("Content-Type", "application/xml")], body


def recent_gateway_news(news, today, calendar):
    """The gateway's news articles dated up to today: each keeps its time of day and its
    distance in business days from the newest article, which falls on `today` (a business date).
    The gateway lists articles from the previous business day on, so the demo's news list shows
    articles whichever day it runs."""
    if not news:
        return []
    days = sorted({n["newsTimestamp"][:8] for n in news}, reverse=True)
    newest = datetime.datetime.strptime(days[0], "%Y%m%d").date()
    moved = []
    for n in news:
        day = datetime.datetime.strptime(n["newsTimestamp"][:8], "%Y%m%d").date()
        back = 0
        while calendar.shift(day, back) < newest:
            back += 1
        target = calendar.shift(today, -back) if back else today
        moved.append(dict(n, newsTimestamp=target.strftime("%Y%m%d") + n["newsTimestamp"][8:]))
    return moved


def load(today, path=FEED_FILE):
    with open(path, encoding="utf-8") as f:
        return NewsFeed(json.load(f), today)
