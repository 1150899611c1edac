#!/usr/bin/env python3
"""Writes datetime_cases.txt, the expected results of the date and time layouts and of their
parser, computed with Python's datetime and zoneinfo (independent of the C library's time zone
code that the C++ side uses).

Lines are tab-separated:
  F <zone> <seconds> <microseconds> <layout name> <expected text>
  P <zone> <text> <seconds> <microseconds>
"""
import datetime
import pathlib
import zoneinfo

ZONES = ["Asia/Tokyo", "America/New_York", "UTC"]
UTC = datetime.timezone.utc
MOMENTS = [
    (0, 0),
    (-1, 999999),             # one microsecond before the epoch
    (1_000_000_000, 500),
    (1_700_000_000, 123456),
    (1_709_189_999, 999000),  # 2024-02-29 in Tokyo
    (1_710_053_999, 1),       # just before the New York spring-forward
    (1_710_054_000, 0),       # right at it
    (1_730_611_800, 250000),  # 01:30 EDT, before the New York fall-back
    (1_730_615_400, 750000),  # 01:30 EST, after it (ambiguous local time)
    (2_147_483_648, 42),      # one second past the 32-bit limit
    (4_102_444_800, 999999),  # 2100-01-01 UTC
]
CUSTOM = "%Y-%m-%dT%H:%M:%S %j %a %b %y %p"


def layouts(d, us):
    ms = us // 1000
    date = lambda s: d.strftime(f"%Y{s}%m{s}%d")
    hms = d.strftime("%H:%M:%S")
    compact = d.strftime("%Y%m%d%H%M%S")
    return {
        "shortDisplayDateTime/": f"{date('/')} {hms}",
        "displayDateTime-": f"{date('-')} {hms}.{ms:03d}",
        "displayDateTime2.": f"{date('.')} {hms}.{us:06d}",
        "displayDate/": date("/"),
        "displayTime": hms,
        "displayTime1": f"{hms}.{ms:03d}",
        "displayTime2": f"{hms}.{us:06d}",
        "shortDateTime": compact,
        "dateTime": f"{compact}{ms:03d}",
        "dateTime2": f"{compact}{us:06d}",
        "date": d.strftime("%Y%m%d"),
        "time": d.strftime("%H%M%S"),
        "time1": d.strftime("%H%M%S") + f"{ms:03d}",
        "time2": d.strftime("%H%M%S") + f"{us:06d}",
        "custom": d.strftime(CUSTOM),
    }


def is_ambiguous(naive, zone):
    a = naive.replace(tzinfo=zone, fold=0).utcoffset()
    b = naive.replace(tzinfo=zone, fold=1).utcoffset()
    return a != b


def main():
    lines = []
    for name in ZONES:
        zone = zoneinfo.ZoneInfo(name)
        for seconds, us in MOMENTS:
            d = datetime.datetime.fromtimestamp(seconds, tz=UTC).astimezone(zone)
            texts = layouts(d, us)
            for layout, text in texts.items():
                lines.append(f"F\t{name}\t{seconds}\t{us}\t{layout}\t{text}")
            naive = d.replace(tzinfo=None)
            if is_ambiguous(naive, zone):
                continue  # the C library may pick either offset; nothing to agree on
            # Texts with a date, in every layout the parser reads, parsed back by Python.
            parse_formats = [
                (texts["displayDateTime2."], "%Y.%m.%d %H:%M:%S.%f", us),
                (texts["displayDateTime2."].replace(".", "/", 2), "%Y/%m/%d %H:%M:%S.%f", us),
                (texts["displayDateTime-"], "%Y-%m-%d %H:%M:%S.%f", us // 1000 * 1000),
                (texts["dateTime2"], "%Y%m%d%H%M%S%f", us),
                (texts["dateTime"], "%Y%m%d%H%M%S%f", us // 1000 * 1000),
                (texts["shortDateTime"], "%Y%m%d%H%M%S", 0),
                (texts["displayDate/"], "%Y/%m/%d", 0),
                (texts["date"], "%Y%m%d", 0),
            ]
            for text, fmt, _ in parse_formats:
                parsed = datetime.datetime.strptime(text, fmt)
                if is_ambiguous(parsed, zone):
                    continue  # midnight of a day can be ambiguous too
                stamp = parsed.replace(tzinfo=zone)
                delta = stamp - datetime.datetime(1970, 1, 1, tzinfo=UTC)
                secs = delta.days * 86400 + delta.seconds
                lines.append(f"P\t{name}\t{text}\t{secs}\t{delta.microseconds}")
    out = pathlib.Path(__file__).with_name("datetime_cases.txt")
    out.write_text("\n".join(lines) + "\n", encoding="ascii")


if __name__ == "__main__":
    main()
