"""The XML news feed of the demo, as the client's news service reads it.

  GET <base>index.xml               the master index: one <file updateDate updateTime> per day,
                                    its text the day (YYYYMMDD)
  GET <base>index_YYYYMMDD.xml      the day's headline file: <item action ldate ltime refcd
                                    headline filenm/> per item ("add" or "del")
  GET <base><filenm>                an article: <news><headline/><comment/></news>

Every request needs HTTP basic authentication with the feed's account; without it the answer is
401 with a challenge. The days and articles are the data file data/news/feed.json; its days are
counted back in business days from the latest business day on or before the present (0 that
day, -1 the business day before, ...), and an item dated after the present is not listed until
its time has come, so the demo shows recent news and never news of the future, whatever the day
and hour. The files are made for the present of each request.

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

from . import demo_dates

FEED_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data", "news", "feed.json")
BASE = "/varenda-i/"
_PLAIN_NAME = re.compile(r"[A-Za-z0-9_-][A-Za-z0-9_.-]{0,127}")


def plain_name(name):
    """True for a file name the feed serves: one path component, no leading dot."""
    return bool(_PLAIN_NAME.fullmatch(name))


def _document(lines):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n' + "\n".join(lines) + "\n").encode("utf-8")


class NewsFeed:
    def __init__(self, data, now, calendar, hostile_names=False):
        """data: the parsed feed file; now: a function giving the present (a datetime); calendar:
        the business calendar (clock.Calendar). With hostile_names, the feed's hostileItems are
        listed too."""
        self.user = data["user"]
        self.password = data["password"]
        self.now = now
        self.calendar = calendar
        days = {}
        for day in data["days"] + (data.get("hostileItems", []) if hostile_names else []):
            days.setdefault(int(day["offset"]), []).extend(day["items"])
        self.days = sorted(days.items())
        self.articles = {}
        for name, article in data["articles"].items():
            if not plain_name(name):
                raise ValueError(f"feed article name {name!r} is not a plain file name")
            self.articles[name] = _document(
                ["<news>", f"  <headline>{escape(article['headline'])}</headline>",
                 f"  <comment>{escape(article['comment'])}</comment>", "</news>"])

    @property
    def files(self):
        """Every file the feed serves at the present, by name."""
        now = self.now()
        latest = demo_dates.latest_business_day(now, self.calendar)
        files = {}
        index = []
        for offset, items in self.days:
            date = self.calendar.shift(latest, offset)
            ymd, dashed = date.strftime("%Y%m%d"), date.strftime("%Y-%m-%d")
            shown = [item for item in sorted(items, key=lambda i: i["time"])
                     if datetime.datetime.combine(
                         date, datetime.time.fromisoformat(item["time"])) <= now]
            if not shown:
                continue
            lines = [f'<headlines date="{ymd}">']
            for item in shown:
                lines.append("  <item action={} ldate={} ltime={} refcd={} headline={} "
                             "filenm={}/>".format(*(quoteattr(v) for v in (
                                 item["action"], dashed, item["time"], item["refcd"],
                                 item["headline"], item["filenm"]))))
            lines.append("</headlines>")
            files[f"index_{ymd}.xml"] = _document(lines)
            index.append(f"  <file updateDate={quoteattr(dashed)} "
                         f"updateTime={quoteattr(shown[-1]['time'])}>{ymd}</file>")
        files["index.xml"] = _document(["<newsindex>"] + index + ["</newsindex>"])
        files.update(self.articles)
        return files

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


def load(now, calendar, path=FEED_FILE, hostile_names=False):
    """The feed of the data file at `path`; `now` gives the present (a function, or a fixed
    datetime); calendar: the business calendar."""
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    return NewsFeed(data, now if callable(now) else (lambda: now), calendar, hostile_names)
