"""Time of the simulated broker: a clock and the business calendar.

The clock is either simulated (it starts at the scenario's time, moves one second with every
gateway request and jumps when a test steps it) or the wall clock (the demo). The business
calendar counts weekdays that are not holidays; the business (front) date of a moment is its
own date when that is a business day, else the next business day.
"""

import datetime
import threading

STAMP = "%Y%m%d%H%M%S"


def parse_stamp(text):
    return datetime.datetime.strptime(text, STAMP)


def ymd(day):
    return day.strftime("%Y%m%d")


def parse_ymd(text):
    return datetime.datetime.strptime(text, "%Y%m%d").date()


class Calendar:
    def __init__(self, holidays):
        self.holidays = set(holidays)

    def is_business_day(self, day):
        return day.weekday() < 5 and ymd(day) not in self.holidays

    def front_date(self, moment):
        """The business date a moment belongs to."""
        day = moment.date() if isinstance(moment, datetime.datetime) else moment
        while not self.is_business_day(day):
            day += datetime.timedelta(days=1)
        return day

    def shift(self, day, days):
        """The business day `days` business days after (or before, when negative) `day`."""
        step = datetime.timedelta(days=1 if days >= 0 else -1)
        for _ in range(abs(days)):
            day += step
            while not self.is_business_day(day):
                day += step
        return day

    def swap_days(self, day):
        """Calendar days from a business day to the next one: the days a position held over the
        day's end earns swap for (3 over a weekend)."""
        return (self.shift(day, 1) - day).days

    def week_end(self, day):
        """The last business day of the week of `day`."""
        friday = day + datetime.timedelta(days=4 - day.weekday())
        last = friday
        while not self.is_business_day(last) and last > day:
            last -= datetime.timedelta(days=1)
        return last


class Clock:
    """Simulated time (deterministic) or wall time; thread-safe."""

    def __init__(self, start=None, wall=False):
        self.wall = wall
        self.lock = threading.Lock()
        self.current = start or datetime.datetime(2024, 3, 4, 9, 0, 0)

    def now(self):
        if self.wall:
            return datetime.datetime.now().replace(microsecond=0)
        with self.lock:
            return self.current

    def tick(self, seconds=1):
        """Moves simulated time on; the wall clock moves by itself."""
        if not self.wall:
            with self.lock:
                self.current += datetime.timedelta(seconds=seconds)
        return self.now()

    def set(self, moment):
        if not self.wall:
            with self.lock:
                self.current = moment
