"""Dates of the demo's written content: the gateway's news articles and the customer notices are
kept in the data files with dates of their own; the demo lays them out up to the moment it
starts, so that they read as a broker's on whatever day and hour the demo runs.

The newest record falls on the latest business day on or before the moment's date, or on the
business day before when its time of day has not come yet (an article of 08:45 when the demo
starts at 06:40); every other record keeps its time of day and its distance in business days
from the newest. Nothing is ever dated in the future.
"""

import datetime

from .clock import STAMP


def latest_business_day(moment, calendar):
    """The latest business day on or before the moment's date."""
    day = moment.date() if isinstance(moment, datetime.datetime) else moment
    while not calendar.is_business_day(day):
        day -= datetime.timedelta(days=1)
    return day


def _business_days_between(older, newer, calendar):
    """How many business-day steps lead from `older` to the first business day not before
    `newer` (0 when `older` is not before it)."""
    back = 0
    while calendar.shift(older, back) < newer:
        back += 1
    return back


def lay_out(records, key, now, calendar):
    """Copies of `records` with the stamp under `key` ("YYYYMMDDhhmmss", possibly followed by
    more digits, which are kept) laid out up to `now` as the module says."""
    if not records:
        return []
    def moment(day, stamp):
        return datetime.datetime.strptime(day.strftime("%Y%m%d") + stamp[8:14], STAMP)

    last = max(r[key] for r in records)
    newest = datetime.datetime.strptime(last[:8], "%Y%m%d").date()
    today = latest_business_day(now, calendar)
    if moment(today, last) > now:
        today = calendar.shift(today, -1)
    laid = []
    for r in records:
        stamp = r[key]
        day = datetime.datetime.strptime(stamp[:8], "%Y%m%d").date()
        back = _business_days_between(day, newest, calendar)
        target = calendar.shift(today, -back) if back else today
        laid.append(dict(r, **{key: target.strftime("%Y%m%d") + stamp[8:]}))
    return laid


def apply(data, now, calendar):
    """Lays out the gateway's news and the customer notices of the broker's data in place."""
    data.news[:] = lay_out(data.news, "newsTimestamp", now, calendar)
    data.notices[:] = lay_out(data.notices, "messageStartDatetime", now, calendar)
