#!/usr/bin/env python3
"""Writes the indicator fixtures and their golden results into tests/data/indicators/.

The routines below are a second, independent rendering of the chart's indicator arithmetic,
written from its description (not from the C++): each step is mirrored in int, double or
single precision (float32, through struct) where the description says so. The table-driven test
tests/indicators/model/IndicatorGoldenTest.cpp builds every case of manifest.csv through
CDataCell::MakeJipyo and compares slot by slot.

Fixtures (newest row first, as the chart's arrays run):
- bars_jpy.csv: 1,200 bars of a USD/JPY-like walk, multiplier 10^5 (3 decimals and the feed's
  two extra digits), with 150 lead-in closes behind the oldest bar.
- bars_eur.csv (default parameters, and every moving-average type): 1,200 bars at multiplier 10^7 whose prices run near the top of 32 bits
  (about 2.1 * 10^9), with 150 lead-in closes; volumes near 2 * 10^9.
- bars_edge.csv: 160 bars: flat, rising, falling, equal closes, zero volumes and a gap
  (99999999 across the bar), no lead-in.
- bars_gap.csv (every parameter set of every kind): 260 bars of a USD/JPY-like walk with 150
  lead-in closes, three missing bars (one alone, two in a row, one of them without volume), a
  missing lead-in close, and a fall followed by a rise of typical prices (make_gap_fixture).

Missing bars: a window holding a marker has no value, and nothing reaches across a gap (see
by_runs); the routines that take the extremes of a window skip its missing bars instead, and a
missing bar of their own has no value.
Columns: slot,time,open,high,low,close,volume; lead-in rows carry only slot and close. The
chart loads each fixture behind 10 feed blanks, so the newest bar stands at slot 10.

Goldens: golden/<kind>_<P1>_<P2>_<P3>_<P4>_<fixture>.csv with columns slot,time,line0..line6 for
the newest 150 and the oldest 150 bars (the middle is carried by the same recursions); an empty
cell is 2147483647 (no value), "M" is 99999999. manifest.csv lists every case: kind, P1-P4,
fixture, scale (multiplier/decimals), labels (| separated; the title after ";"), tolerance (0 exact,
1 where a named recursion may differ by one unit).

    python3 ChartEngineEx/tests/data/indicators/gen_golden.py
"""

import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
GOLDEN = os.path.join(HERE, "golden")
NV = 2147483647
EMPTY = 99999999
LOWEST = -2147483648
BLANKS = 10
KEEP = 150


def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def clamp32(x):
    if x != x:
        return 0
    if x >= 2147483647:
        return 2147483647
    if x <= -2147483648:
        return -2147483648
    return int(x)


def trunc(x):
    return clamp32(math.trunc(x)) if x == x and abs(x) != float("inf") else clamp32(x)


def half_up(x):
    return trunc(x + 0.5)


def rnd(x):
    if x != x:
        return 0
    if x > 0:
        return trunc(x + 0.5)
    if x < 0:
        return trunc(x - 0.5)
    return 0


def marker(v):
    return v in (NV, EMPTY, LOWEST)


def dibmax(a, i, n):
    vals = [v for v in a[i:i + n] if v not in (NV, EMPTY)]
    return max(vals) if vals else LOWEST


def dibmin(a, i, n):
    vals = [v for v in a[i:i + n] if v not in (NV, EMPTY)]
    return min(vals) if vals else NV


def dibmax_ex0(a, n):
    vals = [v for v in a[:n] if v not in (NV, EMPTY, 0)]
    return max(vals) if vals else LOWEST


def dibmin_ex0(a, n):
    vals = [v for v in a[:n] if v not in (NV, EMPTY, 0)]
    return min(vals) if vals else NV


# ---------------------------------------------------------------- missing bars

def runs_between_gaps(arrays, lead_array, count, lead, start):
    """The unbroken runs of bars from start: (first slot, slots, lead-in) newest first, or None
    when no bar is missing. A bar is missing where any array the routine reads holds a marker (the
    lead-in array also behind count); a run that holds only lead-in values has nothing to show."""
    total = count + lead if lead_array is not None else count

    def missing(k):
        if k >= count:
            return marker(lead_array[k])
        return any(marker(a[k]) for a in arrays)

    flags = [missing(k) for k in range(start, total)]
    if not any(flags):
        return None
    runs = []
    k = start
    while k < total:
        if flags[k - start]:
            k += 1
            continue
        first = k
        while k < total and not flags[k - start]:
            k += 1
        if first < count:
            oldest = k - 1
            runs.append((first, min(oldest, count - 1) - first + 1,
                         oldest - count + 1 if oldest >= count else 0))
    return runs


def by_runs(arrays, lead_array, count, lead, start, outs, routine):
    """A window, recursion or running sum never reaches across a missing bar: the routine runs
    over each unbroken run on its own, as over a series whose oldest bar is the run's oldest
    (only the oldest run keeps the lead-in), and the missing slots keep no value.
    routine(arrays, count, lead, start, outs) is called with the arrays cut at the run."""
    runs = runs_between_gaps(arrays, lead_array, count, lead, start)
    if runs is None:
        routine(arrays, count, lead, start, outs)
        return
    for first, n, l in runs:
        mine = [[NV] * (len(o) - first) for o in outs]
        routine([a[first:] for a in arrays], n, l, 0, mine)
        for o, m in zip(outs, mine):
            for k in range(n):
                if m[k] != NV:
                    o[first + k] = m[k]


# ---------------------------------------------------------------- fixtures

class Lcg:
    def __init__(self, seed):
        self.s = seed

    def next(self):
        self.s = (self.s * 1103515245 + 12345) % (2 ** 31)
        return self.s

    def uniform(self):
        return self.next() / float(2 ** 31)


def walk(seed, n, start, step, vol_base, vol_span):
    """Oldest first: (open, high, low, close, volume) and the closes before the first bar."""
    rng = Lcg(seed)
    price = start
    bars = []
    for _ in range(n):
        o = price
        c = o + int((rng.uniform() - 0.5) * 2 * step)
        h = max(o, c) + int(rng.uniform() * step)
        lo = min(o, c) - int(rng.uniform() * step)
        v = vol_base + int(rng.uniform() * vol_span)
        bars.append([o, h, lo, c, v])
        price = c
    return bars


def make_fixtures():
    fixtures = {}
    lead = walk(7, 150, 14000000, 30000, 1000, 5000)
    bars = walk(11, 1200, lead[-1][3], 30000, 1000, 50000)
    fixtures["jpy"] = (bars, [b[3] for b in lead])
    lead = walk(17, 150, 2100000000, 2000000, 1900000000, 1)
    bars = walk(19, 1200, lead[-1][3], 2000000, 1900000000, 240000000)
    # Keep the walk under the 32-bit limit.
    for b in bars:
        for k in range(4):
            b[k] = min(b[k], 2147000000)
    fixtures["eur"] = (bars, [b[3] for b in lead])
    edge = []
    p = 1000000
    for _ in range(30):  # flat
        edge.append([p, p, p, p, 100])
    for i in range(30):  # rising steadily
        o = p + i * 1000
        edge.append([o, o + 1500, o - 200, o + 1000, 100 + i])
    p = edge[-1][3]
    for i in range(30):  # falling steadily
        o = p - i * 1000
        edge.append([o, o + 200, o - 1500, o - 1000, 200 - i])
    p = edge[-1][3]
    for i in range(30):  # equal closes, moving ranges, zero volumes on every third bar
        edge.append([p - 300, p + 500 + i * 10, p - 500 - i * 10, p, 0 if i % 3 == 0 else 50])
    edge.append([EMPTY, EMPTY, EMPTY, EMPTY, 0])  # a gap
    rng = Lcg(23)
    for i in range(39):
        o = p + int((rng.uniform() - 0.5) * 4000)
        c = o + int((rng.uniform() - 0.5) * 4000)
        edge.append([o, max(o, c) + 300, min(o, c) - 300, c, 10 + (i * 37) % 90])
    fixtures["edge"] = (edge, [])
    fixtures["gap"] = make_gap_fixture()
    return fixtures


def make_gap_fixture():
    """A USD/JPY-like walk with missing bars where a chart meets them: one bar (volume 0), two
    bars in a row (one with a missing volume), and a missing close in the lead-in. Between
    them twenty bars of falling typical prices and then thirty of rising ones, so that money-flow
    windows with no negative flow follow windows that had some."""
    lead = walk(31, 150, 14000000, 30000, 1000, 5000)
    bars = walk(37, 260, lead[-1][3], 30000, 1000, 50000)
    price = bars[179][3]
    for k in range(50):
        if k < 20:
            price -= 3001 + (k * 7) % 13
        else:
            price += 2999 + (k * 11) % 17
        bars[180 + k][:4] = [price + 500, price + 1500, price - 1700, price]
    shift = price - bars[230][0]
    for k in range(230, 260):
        for f in range(4):
            bars[k][f] += shift
    bars[60] = [EMPTY, EMPTY, EMPTY, EMPTY, 0]
    bars[130] = [EMPTY, EMPTY, EMPTY, EMPTY, 0]
    bars[131] = [EMPTY, EMPTY, EMPTY, EMPTY, EMPTY]
    closes = [b[3] for b in lead]
    closes[100] = EMPTY
    return bars, closes


def write_fixture(name, bars, lead):
    n = len(bars)
    with open(os.path.join(HERE, "bars_%s.csv" % name), "w") as out:
        out.write("slot,time,open,high,low,close,volume\n")
        for i in range(n):
            b = bars[n - 1 - i]
            out.write("%d,%d,%d,%d,%d,%d,%d\n" % (BLANKS + i, 1000 + n - 1 - i, *b))
        for j in range(len(lead)):
            out.write("%d,,,,,%d,\n" % (BLANKS + n + j, lead[len(lead) - 1 - j]))


class Chart:
    """The arrays as the chart holds them: newest first behind BLANKS feed blanks."""

    def __init__(self, bars, lead):
        n = len(bars)
        self.count = BLANKS + n
        self.start = BLANKS
        self.lead = len(lead)
        rev = list(reversed(bars))
        self.o = [EMPTY] * BLANKS + [b[0] for b in rev]
        self.h = [EMPTY] * BLANKS + [b[1] for b in rev]
        self.l = [EMPTY] * BLANKS + [b[2] for b in rev]
        self.c = [EMPTY] * BLANKS + [b[3] for b in rev] + list(reversed(lead))
        self.v = [EMPTY] * BLANKS + [b[4] for b in rev]
        self.times = [0] * BLANKS + [1000 + n - 1 - i for i in range(n)]


# ---------------------------------------------------------------- moving averages

def moving_average(src, count, out, p, start, lead):
    total = count + lead
    if p < 0 or start < 0 or total < 1 or total < p + start:
        return
    if p == 0:
        for i in range(start, count):
            out[i] = 0
        return
    last = count - 1 if lead >= p else count + lead - p
    if last < start:
        return
    for i in range(start, last + 1):
        w = src[i:i + p]
        if any(marker(v) for v in w):
            continue  # a window holding a marker has no value
        out[i] = half_up(sum(w) / float(p))


def ema4vq(src, count, out, p, start, lead, factor=2.0):
    total = count + lead
    if p < 1 or start < 0 or total < 1 or total < start + p:
        return
    e = count + p if p < lead else count + lead
    s = e - p
    alpha = factor / (p + 1)
    total_sum = 0.0
    for i in range(e - 1, s - 1, -1):
        if 0 <= i < count:
            out[i] = NV
        total_sum += src[i]
    ema = total_sum / p
    if s < count:
        out[s] = trunc(ema)
    for i in range(s - 1, start - 1, -1):
        ema = (src[i] - ema) * alpha + ema
        out[i] = trunc(ema)


def ema_plain(src, count, out, p, start, lead, factor=2.0):
    total = count + lead
    if p < 1 or start < 0 or total < 1 or total < start + p:
        return
    e = min(count - 1 + p, total)
    s = e - p
    alpha = factor / (p + 1)
    acc = 0  # a Python int: never wraps
    for i in range(e - 1, s - 1, -1):
        if 0 <= i < count:
            out[i] = NV
        acc += src[i]
    ema = rnd(acc / float(p))
    out[s] = ema
    for i in range(s - 1, start - 1, -1):
        ema = rnd((src[i] - ema) * alpha + ema)
        out[i] = ema


def wma4vq(src, count, out, p, start, lead, smax, mult):
    f = 1 if smax > 214748364 else 10
    mult[0] *= f
    total = count + lead
    if p < 1 or start < 0 or total < 1 or total < p + start:
        return
    e = min(p - 1 + count, total)
    s = e - p
    wsum = 0
    wts = 0
    plain = 0.0
    w = 1
    for i in range(e - 1, s - 1, -1):
        if 0 <= i < count:
            out[i] = NV
        wsum += src[i] * w
        wts += w
        plain += src[i]
        w += 1
    W = f32(float(wts))
    wma = wsum / W
    if s < count:
        out[s] = rnd(f * wma)
    for i in range(s - 1, start - 1, -1):
        wma += (f32(float(p) * src[i]) - plain) / W
        out[i] = rnd(f * wma)
        plain += f32(float(src[i]) - src[i + p])


def gma4vq(src, count, out, p, start, lead):
    total = count + lead
    if p < 1 or start < 0 or total < 1 or total < p + start:
        return
    e = min(p - 1 + count, total)
    s = e - p
    root = 1.0 / p
    prod = 1.0
    for i in range(e - 1, s - 1, -1):
        if 0 <= i < count:
            out[i] = NV
        prod *= math.pow(src[i], root)
    if s < count:
        out[s] = rnd(prod)
    for i in range(s - 1, start - 1, -1):
        prod = prod * math.pow(src[i], root) / math.pow(src[i + p], root)
        out[i] = rnd(prod)


def tma4vq(src, count, out, p, start, lead):
    total = count + lead
    if p < 1 or start < 0 or total < 1 or total < start + p:
        return
    h = rnd(f32(float(p + 1)) * 0.5)
    length = min(count + 2 * h - 2, total)
    tmp = [EMPTY] * length
    moving_average(src, length, tmp, h, start, 0)
    moving_average(tmp, length - h + 1, out, h, start, 0)


# ---------------------------------------------------------------- range oscillators

def read_end(count, lead, p):
    return count + p if p < lead else count + lead


def rsi(src, count, lead, p, start, out, wilder=False):
    if count <= p + 2 or p < 2 or start < 0:
        return
    e = read_end(count, lead, p)
    d = lambda k: float(src[k]) - float(src[k + 1])
    gain = lambda x: x if x > 0 else 0.0
    loss = lambda x: -x if x < 0 else 0.0
    f = e - p - 1
    if f < start:
        return
    up = sum(gain(d(k)) for k in range(f, e - 1))
    dn = sum(loss(d(k)) for k in range(f, e - 1))
    if wilder:
        up /= p
        dn /= p
    for i in range(f, start - 1, -1):
        if i < f:
            x = d(i)
            if wilder:
                up = (up * (p - 1) + gain(x)) / p
                dn = (dn * (p - 1) + loss(x)) / p
            else:
                old = d(i + p)
                up += gain(x) - gain(old)
                dn += loss(x) - loss(old)
        out[i] = 0 if up == 0 and dn == 0 else half_up(up * 100.0 / (up + dn))


def opppsychology(src, lead, start, count, p, out):
    if p < 1 or start < 0 or count + lead <= p:
        return
    e = read_end(count, lead, p)
    if e - 2 < start:
        return
    s = e - p - 1
    up = dn = 0.0
    for i in range(e - 2, start - 1, -1):
        x = float(src[i]) - src[i + 1]
        g = x if x > 0 else 0.0
        lo = -x if x < 0 else 0.0
        if i > s:
            up += g
            dn += lo
            continue
        if i == s:
            up = (up + g) / p
            dn = (dn + lo) / p
        else:
            up = (up * (p - 1) + g) / p
            dn = (dn * (p - 1) + lo) / p
        if i >= count:
            continue
        if dn == 0:
            out[i] = 10000 if up > 0 else 0  # gains only: the top of the scale
        else:
            rs = up / dn
            out[i] = rnd(rs * 100.0 / (rs + 1) * 100.0)


def raw_k(h, lo, c, i, p):
    hh = dibmax(h, i, p)
    ll = dibmin(lo, i, p)
    if marker(c[i]) or hh == LOWEST or ll == NV:
        return None  # the bar is missing, or every bar of the window is
    if hh == ll:
        return 0.0
    return (float(c[i]) - ll) * 100.0 / (float(hh) - ll)


def stoch_fast(h, lo, c, count, p, start, out):
    if p < 1 or start < 0 or count < p + 1:
        return
    for i in range(count - p - 1, start - 1, -1):
        k = raw_k(h, lo, c, i, p)
        if k is not None:
            out[i] = half_up(k)


def stoch_slow(h, lo, c, count, p, slow, start, out):
    if p < 1 or start < 0 or count < p + 1:
        return
    fast = [NV] * count
    for i in range(count - p - 1, start - 1, -1):
        k = raw_k(h, lo, c, i, p)
        if k is not None:
            fast[i] = half_up(k)
    moving_average(fast, count - p, out, slow, start, 0)


def williams(h, c, lo, start, p, count, out):
    if p < 1 or start < 0:
        return
    for i in range(count - p, start - 1, -1):
        hh = dibmax(h, i, p)
        ll = dibmin(lo, i, p)
        if marker(c[i]) or hh == LOWEST or ll == NV:
            continue
        out[i] = 0 if hh == ll else rnd((float(hh) - c[i]) / (float(hh) - ll) * 100.0)


def cci(a, b, c, count, start, p, out):
    if p < 1 or start < 0 or count < p + start:
        return
    tpx = lambda j: (float(a[j]) + b[j] + c[j]) / 3.0
    tp = [NV] * count
    for i in range(start, count):
        tp[i] = rnd(tpx(i))
    ma = [NV] * count
    moving_average(tp, count, ma, p, start, 0)
    k = f32(0.015)
    for i in range(start, count - p + 1):
        if ma[i] == NV:
            continue
        md = rnd(sum(abs(tpx(j) - ma[i]) for j in range(i, i + p)) / p)
        if md == 0:
            continue  # no deviation: no value
        out[i] = rnd((tp[i] - float(ma[i])) / (md * k) * 100.0)


def psycho(src, count, lead, p, start, out):
    if p < 1 or start < 0 or count < p + 1:
        return
    e = read_end(count, lead, p)
    flag = [0] * e
    for i in range(e - 2, start - 1, -1):
        flag[i] = 1 if src[i] > src[i + 1] else 0
    n = sum(flag[e - p:e])
    for i in range(e - p - 1, start - 1, -1):
        n = n - flag[i + p] + flag[i]
        out[i] = half_up(n * 100.0 / p)


def reverse(src, count, lead, p, start, out):
    if p < 1 or start < 0 or count <= p or count < 2:
        return
    e = read_end(count, lead, p)
    d = lambda k: float(src[k]) - float(src[k + 1])
    acc = {"up": 0.0, "dn": 0.0, "net": 0.0}

    def add(x, sign):
        if x >= 0:
            acc["up"] += sign * x
        else:
            acc["dn"] += sign * -x
        acc["net"] += sign * x

    for k in range(e - p, e - 1):
        add(d(k), 1)
    for i in range(e - p - 1, start - 1, -1):
        add(d(i), 1)
        net, up, dn = f32(acc["net"]), f32(acc["up"]), f32(acc["dn"])
        if net > 0 and up != 0:
            out[i] = -half_up(net * 100.0 / up)
        elif net == 0:
            out[i] = 0
        elif net < 0 and dn != 0:
            out[i] = -trunc(net * 100.0 / dn - 0.5)
        add(d(i + p - 1), -1)


def rank_d(n, src, frm):
    dr = [float(k + 1) for k in range(n)]
    pr = [float(src[frm + k]) for k in range(n)]
    # bubble sort ascending, n passes, neighbours from the end toward the front
    for _ in range(n):
        for j in range(n - 1, 0, -1):
            if pr[j - 1] > pr[j]:
                pr[j - 1], pr[j] = pr[j], pr[j - 1]
                dr[j - 1], dr[j] = dr[j], dr[j - 1]
    rank = [float(n - k) for k in range(n)]
    k = 0
    while k < n:
        m = k
        while m + 1 < n and pr[m + 1] == pr[k]:
            m += 1
        avg = sum(rank[k:m + 1]) / (m - k + 1)
        for j in range(k, m + 1):
            rank[j] = avg
        k = m + 1
    return sum((dr[k] - rank[k]) ** 2 for k in range(n))


def rci(src, count, lead, p, start, out, scale):
    if p < 1 or start < 0 or count < p + 1:
        return
    e = read_end(count, lead, p)
    f = e - p
    if f < start:
        return
    if p == 1:
        for i in range(f, start - 1, -1):
            if i < count:
                out[i] = 0
        return
    div = float((p * p - 1) * p)  # Python ints: 64 bits and more
    for i in range(f, start - 1, -1):
        if i >= count:
            continue
        d = rank_d(p, src, i)
        out[i] = trunc((1.0 - 6.0 * d / div) * 100.0 * scale / 100.0)


# ---------------------------------------------------------------- momentum oscillators

def momentum(src, count, lead, p, start, out):
    if p < 1 or start < 0:
        return
    e = read_end(count, lead, p)
    f = e - p - 1
    if p > e or f < start:
        return
    for i in range(f, start - 1, -1):
        if src[i + p] != 0:
            out[i] = rnd(float(src[i]) / src[i + p] * 10000.0)


def roc(src, count, lead, p, start, out):
    total = count + lead
    if p < 1 or start < 0 or total <= 0 or total < p + start:
        return
    for i in range(read_end(count, lead, p) - p - 1, start - 1, -1):
        if src[i + p] != 0:
            out[i] = rnd((float(src[i]) - src[i + p]) * 10000.0 / src[i + p])


def nco(src, p, count, lead, start, out):
    if p < 1 or start < 0:
        return
    for i in range(read_end(count, lead, p) - p - 1, start - 1, -1):
        if src[i] != NV:
            out[i] = clamp32(float(src[i]) - src[i + p])


def trix(src, count, lead, start, p, lag, sp, tout, sout):
    if p < 1 or lag < 1 or sp < 1 or start < 0:
        return
    want = count + 3 * p + lag + sp - 5
    length = want if want < count + lead else count + lead
    if length < 1:
        return
    e1 = [NV] * (length + 2)
    e2 = [NV] * (length + 2)
    e3 = [NV] * (length + 2)
    ema4vq(src, length, e1, p, start, 0)
    ema4vq(e1, length - p + 1, e2, p, start, 0)
    ema4vq(e2, length - 2 * p + 2, e3, p, start, 0)
    f = length - 3 * p - lag + 2
    if f < start:
        return
    line = [NV] * (f + 1)
    for i in range(f, start - 1, -1):
        now, before = e3[i], e3[i + lag]
        if now == NV or before == NV or before == 0:
            continue
        line[i] = rnd((float(now) - before) * 10000.0 / before)
    computed = f  # the signal's source: the f slots below f (the Part passes f as the count)
    for i in range(start, f):
        if line[i] == NV:
            computed = i
            break
    sig = [NV] * (f + 1)
    ema4vq(line, computed, sig, sp, start, 0)
    for i in range(start, min(count, f + 1)):
        if line[i] != NV:
            tout[i] = line[i]
        if sig[i] != NV:
            sout[i] = sig[i]


def macd(src, count, lead, sp, shp, lp, start, mout, sout):
    if shp < 1 or lp < 1 or sp < 1 or start < 0 or count < lp:
        return
    e = count + min(lp + sp - 2, lead)
    if e - 1 < start:
        return
    a_s, a_l, a_g = 2.0 / (shp + 1), 2.0 / (lp + 1), 2.0 / (sp + 1)
    g = e - sp - lp + 1
    total = short = long_ = sig = 0.0
    for i in range(e - 1, start - 1, -1):
        x = float(src[i])
        if i >= e - lp:
            total += x
            if i >= e - shp:
                short = total / shp
            else:
                short += (f32(x) - short) * a_s
            if i > e - lp:
                continue
            long_ = total / lp
            value = short - long_
        else:
            xf = f32(x)
            long_ += (xf - long_) * a_l
            short += (xf - short) * a_s
            value = short - long_
        if i < count:
            mout[i] = rnd(value)
        if i >= g:
            sig += value / sp
        else:
            sig += (value - sig) * a_g
        if i <= g and i < count:
            sout[i] = rnd(sig)


def mao2(a, b, count, start, out):
    for i in range(count - 1, start - 1, -1):
        if a[i] not in (NV, LOWEST) and b[i] not in (NV, LOWEST):
            out[i] = clamp32(float(a[i]) - b[i])


def mao(src, count, lead, p1, p2, start, out):
    L, S = max(p1, p2), min(p1, p2)
    if S < 1 or start < 0 or count < L:
        return
    n = count + L if L < lead else count + lead
    sw = [NV] * n
    lw = [NV] * n
    moving_average(src, n, sw, S, start, 0)
    moving_average(src, n, lw, L, start, 0)
    for i in range(min(n - L, count - 1), start - 1, -1):
        s, l = sw[i], lw[i]
        if s == NV or l == NV:
            continue
        out[i] = 0 if l == 0 else rnd(f32(f32(f32(s - float(l)) * 100.0) / f32(l)))


def price_osc(src, count, lead, start, sp, lp, out):
    if sp < 1 or lp < sp or start < 0:
        return
    e = min(lp - 1 + count, count + lead)
    if count <= sp or count <= lp or e - 1 < start:
        return
    ls = ss = 0.0
    for i in range(e - 1, start - 1, -1):
        ls += src[i]
        if i < e - lp + sp:
            ss += src[i]
        if i <= e - lp:
            la = ls / lp
            if la != 0 and i < count:
                out[i] = rnd((ss / sp - la) / la * 10000.0)
            ls -= src[i + lp - 1]
            ss -= src[i + sp - 1]


def dpo(src, count, lead, start, p, out):
    if p < 1 or start < 0:
        return
    h = p * 0.5
    e = min(count + p - rnd(h + 2), count + lead)
    if p > e or e - 1 < start:
        return
    total = 0.0
    for i in range(e - 1, start - 1, -1):
        total += src[i]
        if i <= e - p:
            k = rnd(i + h + 1)
            if k < count:
                out[k] = rnd(src[k] - total / p)
            total -= src[i + p - 1]


def sonar4vq(src, count, lead, ep, shift, sp, start, so, sg):
    if ep < 1 or shift < 0 or sp < 1 or start < 0:
        return
    if shift - 2 + ep + sp < lead:
        e = count - 2 + ep + shift + sp
    else:
        e = count + lead
    s = e - ep
    f = s - shift
    if f < start or s < 0:
        return
    ema = [NV] * (s + 1)
    acc = 0.0
    avg = 0.0
    for i in range(e - 1, start - 1, -1):
        if i > s:
            acc += src[i]
            continue
        if i == s:
            acc += src[i]
            avg = acc / ep
        else:
            avg += (src[i] - avg) * 2.0 / (ep + 1)
        ema[i] = half_up(avg)
    vals = [0.0] * (f + 1)
    for i in range(f, start - 1, -1):
        e0 = ema[i + shift]
        v = 0
        if e0 != 0:
            v = rnd(f32(float(ema[i]) - e0) * 10000.0 / f32(e0))
        vals[i] = v
        if i < count:
            so[i] = v
    g = f - sp + 1
    if g < start:
        return
    sig = sum(vals[g:f + 1]) / f32(sp)
    for i in range(g, start - 1, -1):
        if i < g:
            sig += (f32(vals[i]) - sig) * 2.0 / (sp + 1)
        if i < count:
            sg[i] = rnd(sig)


def igyuk(value, avg, count, start, out):
    for i in range(count - 1, start - 1, -1):
        if marker(value[i]) or marker(avg[i]):
            continue
        out[i] = 0 if avg[i] == 0 else half_up(f32(value[i]) * 10000.0 / f32(avg[i]))


def binary_wave(h, lo, c, count, lead, start, ep, rp, stp, sts, out):
    ema = [NV] * count
    rc = [NV] * count
    st = [NV] * count
    m = [NV] * count
    sg = [NV] * count
    ema_plain(c, count, ema, ep, start, lead)
    roc(c, count, lead, rp, start, rc)
    stoch_slow(h, lo, c, count, stp, sts, start, st)
    macd(c, count, lead, 9, 12, 26, start, m, sg)
    for i in range(count - 1, start - 1, -1):
        if NV in (ema[i], rc[i], st[i], m[i], sg[i]):
            continue
        out[i] = ((1 if c[i] > ema[i] else -1) + (1 if rc[i] >= 1 else -1) +
                  (1 if m[i] > sg[i] else -1) + (1 if st[i] >= 51 else -1))


# ---------------------------------------------------------------- bands

def dev_windows(src, e, p, start, visit):
    s = q = 0.0
    for i in range(e - 1, start - 1, -1):
        x = float(src[i])
        s += x
        q += x * x
        if i <= e - p:
            mean = s / p
            var = max((q - s * s / p) / p, 0.0)  # a negative variance from rounding is 0
            visit(i, mean, math.sqrt(var))
            y = float(src[i + p - 1])
            s -= y
            q -= y * y


def bollinger(src, count, lead, p, widths, start, outs):
    if p < 1 or start < 0 or count < p:
        return
    e = min(p - 1 + count, count + lead)
    if e - 1 < start:
        return

    def visit(i, mean, sd):
        if i >= count:
            return
        outs[0][i] = half_up(mean)
        for k in range(3):
            w = widths[k]
            if w <= 0:
                continue
            outs[1 + k][i] = half_up(w * sd + mean)
            outs[4 + k][i] = half_up(mean - sd * w)
    dev_windows(src, e, p, start, visit)


def band_b(src, count, p, width, lead, start, out):
    if p < 1 or start < 0 or count < p:
        return
    e = min(p - 1 + count, count + lead)
    if e - 1 < start:
        return

    def visit(i, mean, sd):
        d = sd * width / 100.0
        lower = mean - d
        rng = (d + mean) - lower
        if i < count and rng != 0:
            out[i] = trunc(rnd(f32(src[i]) - lower) * 100.0 / rng)
    dev_windows(src, e, p, start, visit)


def band_width(src, count, p, width, lead, start, out):
    if p < 1 or start < 0 or count < p:
        return
    e = min(p - 1 + count, count + lead)
    if e - 1 < start:
        return

    def visit(i, mean, sd):
        if i >= count:
            return
        d = sd * width / 100.0
        spread = (d + mean) - (mean - d)
        out[i] = rnd(spread * 10000.0) if mean == 0 else rnd(spread * 10000.0 / mean)
    dev_windows(src, e, p, start, visit)


def envelope(avg, count, pct, start, up, lo):
    for i in range(count - 1, start - 1, -1):
        if avg[i] in (NV, LOWEST):
            continue
        d = float(pct) * avg[i] / 100.0
        up[i] = rnd(avg[i] + d)
        lo[i] = rnd(avg[i] - d)


def hl_band(h, lo, count, p, start, up, dn, mid):
    if p < 1 or start < 0:
        return
    for i in range(count - p - 1, start - 1, -1):
        hh = dibmax(h, i + 1, p)
        ll = dibmin(lo, i + 1, p)
        if hh == LOWEST or ll == NV:
            continue
        up[i], dn[i] = hh, ll
        mid[i] = int((hh + ll) / 2)


def price_channel(h, lo, c, count, start, p, up, dn, cc):
    if p < 1 or start < 0 or count <= p or count - 1 < start:
        return
    for i in range(count - 1, start - 1, -1):
        if not marker(c[i]):
            cc[i] = c[i]
        if i < count - p:
            highs = [x for x in h[i + 1:i + 1 + p] if not marker(x)]
            lows = [x for x in lo[i + 1:i + 1 + p] if not marker(x)]
            if highs and lows:
                up[i] = max(highs)
                dn[i] = min(lows)


def ichimoku(h, lo, c, count, lead, B, C, S, start, base, conv, lag, s1, s2, a1, a2):
    if B < 1 or C < 1 or S < 1 or start < 0:
        return
    e = count + min(max(B, S, C) + max(B, S), max(lead, 0))
    if count < S or e - 1 < start:
        return
    def mid(i, n):
        lowest, highest = dibmin(lo, i, n), dibmax(h, i, n)
        if lowest == NV or highest == LOWEST:
            return None  # every bar of the window is missing
        return (float(lowest) + highest) * 0.5

    for i in range(e - 1, start - 1, -1):
        j = i + 1 - B
        cv = None  # leading span 1 needs the conversion line of the same slot
        if i <= e - C:
            cv = mid(i, C)
            if i < count and cv is not None:
                conv[i] = rnd(cv)
        if j >= start and i < count and not marker(c[j]):
            lag[i] = c[j]
        if i <= e - B:
            bs = mid(i, B)
            if i < count and bs is not None:
                base[i] = rnd(bs)
            if j < count and bs is not None and cv is not None:
                v = rnd((bs + cv) * 0.5)
                if j >= start:
                    s1[j] = v
                else:
                    a1[i - start] = v
        if i <= e - S and j < count and mid(i, S) is not None:
            v = rnd(mid(i, S))
            if j >= start:
                s2[j] = v
            else:
                a2[i - start] = v


def cdiv(a, b):
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b > 0) else -q


def pivot(c, h, lo, count, start, outs, unit):
    d = unit if unit != 0 else 1
    for i in range(count - 1, start, -1):
        lv = (float(cdiv(c[i], d)) + cdiv(h[i], d) + cdiv(lo[i], d)) / 3.0 * d
        P = half_up(f32(lv))
        n = i - 1
        outs[0][n] = P
        outs[1][n] = clamp32(2 * P - h[i])
        outs[2][n] = clamp32(lo[i] - h[i] + P)
        outs[3][n] = clamp32(2 * P - lo[i])
        outs[4][n] = clamp32(h[i] - lo[i] + P)


def dmark(o, h, lo, c, count, start, ph, pl, unit):
    d = float(unit if unit != 0 else 1)
    for i in range(count - 1, start - 1, -1):
        O, H, L, C = o[i] / d, h[i] / d, lo[i] / d, c[i] / d
        if O < C:
            X = 2 * H + L + C
        elif O == C:
            X = H + L + 2 * C
        else:
            X = H + 2 * L + C
        x = trunc(X * 0.5 * d)
        ph[i] = clamp32(x - lo[i])
        pl[i] = clamp32(x - h[i])


# ---------------------------------------------------------------- trend and volatility

def movement(h, c, lo, i):
    plus = float(h[i]) - h[i + 1]
    minus = float(lo[i + 1]) - lo[i]
    plus = plus if plus > 0 else 0.0
    minus = minus if minus > 0 else 0.0
    if plus > 0 and minus > 0:
        if plus > minus:
            minus = 0.0
        elif minus > plus:
            plus = 0.0
        else:
            plus = minus = 0.0
    pc = float(c[i + 1])
    tr = max(abs(float(h[i]) - lo[i]), abs(h[i] - pc), abs(pc - lo[i]))
    return plus, minus, tr


def di_lines(h, c, lo, count, p, start, pdi, mdi):
    sp = sm = sr = 0.0
    for i in range(count - 2, start - 1, -1):
        a, b, t = movement(h, c, lo, i)
        if i >= count - p - 1:
            sp += a
            sm += b
            sr += t
        else:
            sp = sp - sp / p + a
            sm = sm - sm / p + b
            sr = sr - sr / p + t
        if i <= count - p - 1:
            if sr == 0:
                pdi[i] = mdi[i] = 0
            else:
                pdi[i] = half_up(sp / sr * 10000.0)
                mdi[i] = half_up(sm / sr * 10000.0)


def dmi4vq(h, c, lo, count, p, start, pdi, mdi):
    if p < 1 or start < 0 or count < 2 or count - 2 < start:
        return
    di_lines(h, c, lo, count, p, start, pdi, mdi)


def adx4vq(h, c, lo, count, dp, ap, start, pdi, mdi, adx):
    if dp < 1 or ap < 1 or start < 0 or count < 2 or count - 2 < start:
        return
    di_lines(h, c, lo, count, dp, start, pdi, mdi)
    f = count - dp - 1
    seed = f - ap + 1

    def dx(i):
        s = float(pdi[i]) + mdi[i]
        return 0.0 if s == 0 else abs(float(pdi[i]) - mdi[i]) / abs(s)
    total = 0.0
    for i in range(f, start - 1, -1):
        if i >= seed:
            total += dx(i)
            if i == seed:
                adx[i] = half_up(total * 10000.0 / ap)
            continue
        adx[i] = half_up((dx(i) * 10000.0 + (ap - 1) * adx[i + 1]) / ap)


def parabolic4vq(c, h, lo, count, mx, step, start, out):
    if start < 0 or count < start + 2:
        return
    st = f32(float(step)) / 100.0
    mxv = f32(float(mx)) / 100.0
    af = st
    first = -1
    rising = False
    ep = sar = 0.0
    for i in range(count - 2, start, -1):
        if c[i] == c[i + 1]:
            continue
        rising = c[i] > c[i + 1]
        ep = float(h[i] if rising else lo[i])
        sar = float(lo[i] if rising else h[i])
        out[i] = int(sar)
        first = i
        break
    if first < 0:
        return
    for i in range(first - 1, start - 1, -1):
        if rising and sar > lo[i]:
            sar, af, ep, rising = ep, st, float(lo[i]), False
        elif not rising and h[i] > sar:
            sar, af, ep, rising = ep, st, float(h[i]), True
        else:
            sar += (ep - sar) * af
            if rising and h[i] > ep:
                af += st
                ep = float(h[i])
            elif not rising and lo[i] < ep:
                af += st
                ep = float(lo[i])
            af = min(af, mxv)
        out[i] = half_up(sar)


def atr(h, lo, c, count, start, p, out):
    if p < 1 or start < 0 or count < p or count - p < start:
        return

    def tr(i):
        sp = float(h[i]) - lo[i]
        if i == count - 1:
            return sp
        pc = float(c[i + 1])
        return max(sp, h[i] - pc, pc - lo[i])
    total = sum(tr(i) for i in range(count - 1, count - p - 1, -1))
    out[count - p] = rnd(total * 100.0 / p)
    for i in range(count - p - 1, start - 1, -1):
        out[i] = rnd((tr(i) * 100.0 - out[i + 1]) / p + out[i + 1])


def vhf(src, count, start, p, out):
    if p < 1 or start < 0 or count <= p:
        return
    ch = lambda k: abs(float(src[k]) - src[k + 1])
    total = 0.0
    for i in range(count - 2, start - 1, -1):
        total += ch(i)
        if i <= count - p - 1:
            w = src[i:i + p]
            if total != 0:
                out[i] = rnd((float(max(w)) - min(w)) / total * 100.0)
            total -= ch(i + p - 1)


def swing_index(o, h, lo, c, count, start, out):
    for i in range(count - 2, start - 1, -1):
        O, H, L, C = float(o[i]), float(h[i]), float(lo[i]), float(c[i])
        Op, Cp = float(o[i + 1]), float(c[i + 1])
        A, B, Cr, D = abs(H - Cp), abs(L - Cp), abs(H - L), abs(Cp - Op)
        if A > B and A > Cr:
            R = A - B / 2 + D / 4
        elif B > A and B > Cr:
            R = B - A / 2 + D / 4
        else:
            R = Cr + D / 4
        limit = cdiv(c[i + 1], 20)
        if R == 0 or limit == 0:
            continue
        N = ((C - O) / 2 + (C - Cp) + (Cp - Op) / 4) / R
        K = max(A, B)
        si = K / limit * N * 50
        if si > 100:
            out[i] = 10000
        elif si < -100:
            out[i] = -10000
        else:
            out[i] = rnd(si * 100)


def auto_trend(h, lo, p, count, start, peaks, troughs):
    if p < 2 or start < 0:
        return
    state = 0
    for i in range(count - 1, start - 1, -1):
        hh, ll = h[i], lo[i]
        if i > start and i - p + 1 >= start:
            hh, ll = 0, NV
            for k in range(i - 1, i - p, -1):
                if not marker(h[k]) and not marker(lo[k]):
                    hh = max(hh, h[k])
                    ll = min(ll, lo[k])
        peaks[i] = troughs[i] = NV
        if marker(h[i]) or marker(lo[i]):
            continue
        peak = h[i] > hh and lo[i] > ll
        trough = lo[i] < ll and h[i] < hh
        if peak and state != 1:
            peaks[i] = h[i]
            state = 1
        elif trough and state != 2:
            troughs[i] = lo[i]
            state = 2


def mass_index(h, lo, count, start, ep, sp, out):
    if ep < 1 or sp < 1 or start < 0 or count < 1:
        return
    a = 2.0 / (ep + 1)
    rs = count - 2 * ep + 1
    os_ = count - 2 * ep - sp + 2
    ratio = [0.0] * count
    e1 = e2 = total = 0.0
    for i in range(count - 1, start - 1, -1):
        d = float(h[i]) - lo[i]
        e1 = d if i == count - 1 else (1 - a) * e1 + a * d
        if i == count - ep:
            e2 = e1
        elif i < count - ep:
            e2 = (1 - a) * e2 + a * e1
        if i <= rs:
            r = 0.0 if e2 == 0 else e1 / e2
            ratio[i] = r
            total += r
        if i <= os_:
            out[i] = rnd(total * 100.0)
            total -= ratio[i + sp - 1]


def chaikin_vol(h, lo, count, start, ap, cp, out):
    if ap < 1 or cp < 1 or start < 0 or count < ap or count < cp:
        return
    avg = [0.0] * count
    total = 0.0
    f = count - ap - cp + 1
    for i in range(count - 1, start - 1, -1):
        total += float(h[i]) - lo[i]
        if i <= count - ap:
            avg[i] = total / ap
            total -= float(h[i + ap - 1]) - lo[i + ap - 1]
        if i <= f:
            prev = avg[i + cp - 1]
            out[i] = 0 if prev == 0 else rnd((avg[i] - prev) / prev * 10000.0)


# ---------------------------------------------------------------- volume

def obv(c, v, count, start, out):
    if count < 2 or start < 0:
        return
    out[count - 1] = 0
    if count - 2 < start:
        out[count - 1] = NV
        return
    run = 0.0
    for i in range(count - 2, start - 1, -1):
        if c[i] > c[i + 1]:
            run += v[i] / 100.0
            out[i] = rnd(run)
        elif c[i] < c[i + 1]:
            run -= v[i] / 100.0
            out[i] = rnd(run)
        else:
            out[i] = out[i + 1]
    out[count - 1] = NV


def vr(c, v, count, lead, p, start, out):
    if p < 1 or start < 0:
        return
    f = count - 2 + min(p, lead) - p
    if count < p - 2 or f < start:
        return
    for i in range(f, start - 1, -1):
        up = ev = dn = 0.0
        for k in range(i, i + p):
            if c[k] > c[k + 1]:
                up += v[k]
            elif c[k] == c[k + 1]:
                ev += v[k] / 2.0
            else:
                dn += v[k]
        out[i] = 0 if ev + dn == 0 else half_up((ev + up) * 100.0 / (ev + dn))


def mfi(h, lo, c, v, count, p, start, out):
    if p < 1 or start < 0 or count - start < p:
        return
    pos_f = [0.0] * count
    neg_f = [0.0] * count
    prev = pos = neg = 0.0
    n = 0
    for i in range(count - 1, start - 1, -1):
        n += 1
        tp = (float(h[i]) + lo[i] + c[i]) / 3.0
        mf = v[i] * tp
        if tp > prev:
            pos_f[i] = mf
        elif tp < prev:
            neg_f[i] = mf
        pos += pos_f[i]
        neg += neg_f[i]
        prev = tp
        if n >= p:
            window = range(i, i + p)  # its own flows decide, not what a running sum kept
            if not any(neg_f[k] != 0 for k in window):
                # no negative flow: the top of the scale; no flow at all: 0
                out[i] = 10000 if any(pos_f[k] != 0 for k in window) else 0
            else:
                ratio = max(pos / neg, 0.0)
                out[i] = trunc((100.0 - 100.0 / (1.0 + ratio)) * 100.0)
            pos -= pos_f[i + p - 1]
            neg -= neg_f[i + p - 1]
            rest = range(i, i + p - 1)  # the flows still in the window: a sum of none is 0
            if not any(pos_f[k] != 0 for k in rest):
                pos = 0.0
            if not any(neg_f[k] != 0 for k in rest):
                neg = 0.0


def volume_index(c, v, count, start, out, falling):
    if count < 1 or start < 0:
        return
    out[count - 1] = 10000
    run = 10000.0
    for i in range(count - 2, start - 1, -1):
        moves = v[i] != 0 and (v[i] < v[i + 1] if falling else v[i] > v[i + 1])
        if moves and c[i + 1] != 0:
            run += out[i + 1] * (float(c[i]) - c[i + 1]) / c[i + 1]
            out[i] = rnd(run)
        else:
            out[i] = out[i + 1]  # a bar without volume carries the index over


def ad_line(h, lo, c, v, count, start, out):
    if start < 0 or count < 1 or count - 1 < start:
        return
    run = 0.0
    for i in range(count - 1, start - 1, -1):
        if h[i] != lo[i]:
            run += (2.0 * c[i] - h[i] - lo[i]) / (float(h[i]) - lo[i]) * v[i]
        out[i] = trunc(run)


def chaikin_osc(h, lo, c, v, count, sp, lp, start, out):
    if sp < 1 or lp < 1 or start < 0 or count < 1:
        return
    line = [NV] * count
    ad_line(h, lo, c, v, count, start, line)
    a_s, a_l = 2.0 / (sp + 1), 2.0 / (lp + 1)
    es = el = 0.0
    for i in range(count - 1, start - 1, -1):
        x = float(line[i])
        if i == count - 1:
            es = el = x
        else:
            es = es * (1 - a_s) + x * a_s
            el = el * (1 - a_l) + x * a_l
        if i <= count - lp:
            out[i] = trunc(es - el)


def eom(h, lo, v, count, start, out):
    prev = 0.0
    for i in range(count - 1, start - 1, -1):
        mid = f32((float(h[i]) + lo[i]) * 0.5)
        if i < count - 1:
            move = mid - prev
            rng = 1.0 if h[i] == lo[i] else float(h[i]) - lo[i]
            box = v[i] / rng
            if box != 0:
                move /= box
            out[i] = trunc(move * 1000.0)
        prev = mid


def ab_ratio(o, h, lo, c, count, p, start, ao, bo):
    if p < 1 or start < 0 or count < p or count < 2:
        return
    s = {"au": 0.0, "ad": 0.0, "bu": 0.0, "bd": 0.0}

    def add_a(k, sign):
        s["au"] += sign * (float(h[k]) - o[k])
        s["ad"] += sign * (float(o[k]) - lo[k])

    def add_b(k, sign):
        s["bu"] += sign * (float(h[k]) - c[k + 1])
        s["bd"] += sign * (float(c[k + 1]) - lo[k])

    def ratio(u, d):
        d = f32(d)
        return 0 if d == 0 else half_up(f32(u) * 10000.0 / d)
    for k in range(count - 1, count - p - 1, -1):
        add_a(k, 1)
    for k in range(count - 2, count - p - 1, -1):
        add_b(k, 1)
    if count - p >= start:
        ao[count - p] = ratio(s["au"], s["ad"])
    add_a(count - 1, -1)
    for i in range(count - p - 1, start - 1, -1):
        add_a(i, 1)
        add_b(i, 1)
        ao[i] = ratio(s["au"], s["ad"])
        bo[i] = ratio(s["bu"], s["bd"])
        add_a(i + p - 1, -1)
        add_b(i + p - 1, -1)


def williams_ad(h, lo, c, count, start, out):
    if count < 1 or start < 0:
        return
    out[count - 1] = 0
    if count - 2 < start:
        out[count - 1] = NV
        return
    for i in range(count - 2, start - 1, -1):
        cp = c[i + 1]
        th, tl = max(cp, h[i]), min(cp, lo[i])
        amt = c[i] - tl if c[i] > cp else (c[i] - th if c[i] < cp else 0)
        out[i] = clamp32(out[i + 1] + amt)
    out[count - 1] = NV


def weighted_close(h, lo, c, count, start, out):
    for i in range(count - 1, start - 1, -1):
        out[i] = trunc((float(h[i]) + lo[i] + 2.0 * c[i]) * 0.25)


def volume_osc(v, count, lead, start, sp, lp, out):
    if sp < 1 or lp < sp or start < 0 or sp >= count or lp >= count:
        return
    e = count - 1 + lead if lead <= lp - 1 else count - 1 + lp
    if e - 1 < start:
        return
    ls = ss = 0.0
    for i in range(e - 1, start - 1, -1):
        ls += v[i]
        if i < e - lp + sp:
            ss += v[i]
        if i <= e - lp:
            la = ls / lp
            if la != 0 and i < count:
                out[i] = rnd((ss / sp - la) / la * 10000.0)
            ls -= v[i + lp - 1]
            ss -= v[i + sp - 1]


def volume_roc(v, count, lead, start, p, out):
    if p < 1 or start < 0 or count + lead <= p:
        return
    for i in range(count - 1 + min(p, lead) - p, start - 1, -1):
        b = v[i + p]
        out[i] = 0 if b == 0 else rnd((float(v[i]) - b) / b * 10000.0)


# ---------------------------------------------------------------- statistics

def end_a(count, lead, p):
    return min(p - 1 + count, count + lead)


def end_b(count, lead, p):
    return count - 1 + min(p, lead)


def stdev4vq(src, count, lead, p, start, out):
    e = end_a(count, lead, p)
    if p < 1 or start < 0 or count < p or e - 1 < start:
        return

    def visit(i, mean, sd):
        if i < count:
            out[i] = rnd(sd)
    dev_windows(src, e, p, start, visit)


def sigma(src, count, lead, p, start, out):
    e = end_a(count, lead, p)
    if p < 1 or start < 0 or count < p or e - 1 < start:
        return

    def visit(i, mean, sd):
        if i < count and sd != 0:  # no deviation: no value
            out[i] = rnd((src[i] - mean) * 100.0 / sd)
    dev_windows(src, e, p, start, visit)


def regressions(src, e, p, start, visit):
    st = sy = sty = stt = syy = 0.0
    for i in range(e - 1, start - 1, -1):
        t = float(e - i)
        y = float(src[i])
        st += t
        sy += y
        sty += t * y
        stt += t * t
        syy += y * y
        if i <= e - p:
            visit(i, t, st, sy, sty, stt, syy)
            k = i + p - 1
            t0, y0 = float(e - k), float(src[k])
            st -= t0
            sy -= y0
            sty -= t0 * y0
            stt -= t0 * t0
            syy -= y0 * y0


def lr_kind(kind, src, count, lead, start, p, out):
    if p < 2 or start < 0:
        return
    if kind in ("lri", "rsq"):
        if p >= count:
            return
        e = end_b(count, lead, p)
    elif kind == "tsf":
        e = end_b(count, lead, p)
        if count <= p or e - 1 < start:
            return
    else:
        e = end_a(count, lead, p)
        if count <= p or e - 1 < start or (kind == "se" and p < 4):
            return

    def visit(i, t, st, sy, sty, stt, syy):
        if i >= count:
            return
        b = (p * sty - st * sy) / (p * stt - st * st)
        a = (sy - b * st) / p
        if kind == "lri":
            out[i] = rnd(a + b * t)
        elif kind == "lrs":
            out[i] = rnd(b)
        elif kind == "tsf":
            out[i] = rnd(a + b * t + b)
        elif kind == "rsq":
            spy = syy - sy * sy / p
            spt = stt - st * st / p
            prod = spy * spt
            if not spy > 0 or prod == 0:
                return  # no variation: no value
            cov = sty - st * sy / p
            out[i] = rnd(cov * cov / prod * 100.0)
        else:
            u = p * sty - sy * st
            v = p * syy - sy * sy - u * u / (p * stt - st * st)
            out[i] = rnd(math.sqrt(max(v, 0.0) / ((p - 2) * p)) * 100.0)
    regressions(src, e, p, start, visit)


def maemul(price, vol, count, bands, up, lo, share, bv):
    if bands < 1 or count < 1:
        return
    mx = dibmax_ex0(price, count)
    mn = dibmin_ex0(price, count)
    if mx == LOWEST or mn == NV:
        return
    step = (float(mx) - mn) / bands
    if step < 1.0:
        return
    for b in range(bands):
        up[b] = mn + int(math.trunc((b + 1) * step))
        lo[b] = mn + int(math.trunc(b * step))
    up[bands - 1] = mx
    sums = [0.0] * bands
    total = 0.0
    for i in range(count):
        p = price[i]
        if p in (EMPTY, NV) or marker(vol[i]):
            continue
        for b in range(bands):
            if (lo[b] <= p < up[b]) or (b == bands - 1 and p == mx):
                sums[b] += vol[i]
                break
        total += vol[i]
    for b in range(bands):
        share[b] = 0 if sums[b] == 0.0 or total == 0.0 else int(math.trunc(sums[b] * 10000.0 / total))
        bv[b] = 2147483646 if sums[b] >= 2147483646.0 else int(math.trunc(sums[b]))


# ---------------------------------------------------------------- the catalogue

def build(kind, P, ch, mult):
    """The lines of indicator `kind` over chart `ch` (a four-array price series, volume as the
    second source); returns (lines, multiplier, decimals, labels, title). Routines that take the
    extremes of a window (stochastics, Williams %R, the high/low band, the price channel, the
    Ichimoku lines, the automatic trend) skip missing bars inside it; every other routine runs
    over the runs between missing bars (by_runs)."""
    n, s, L = ch.count, ch.start, ch.lead
    c, h, lo, o, v = ch.c, ch.h, ch.l, ch.o, ch.v
    p1, p2, p3, p4 = P
    out = lambda k: [[NV] * n for _ in range(k)]

    def runs(arrays, lead_array, lead, outs, routine):
        by_runs(arrays, lead_array, n, lead, s, outs, routine)

    def on_close(outs, routine):
        """A routine of the close with its lead-in: routine(close, count, lead, start, outs)."""
        runs([c], c, L, outs, lambda A, cn, ld, st, O: routine(A[0], cn, ld, st, O))

    if kind == 2:
        r = out(1)
        src, lead = c, L
        if 1000 <= p2 <= 1002:
            src, lead = [o, h, lo][p2 - 1000], 0
        m = [mult]
        smax = dibmax(src, 0, n)
        lead_array = src if lead else None
        if p3 == 2001:
            runs([src], lead_array, lead, r, lambda A, cn, ld, st, O: ema4vq(A[0], cn, O[0], p1, st, ld))
        elif p3 == 2002:
            m[0] *= 1 if smax > 214748364 else 10  # once for the series, whatever its runs
            runs([src], lead_array, lead, r,
                 lambda A, cn, ld, st, O: wma4vq(A[0], cn, O[0], p1, st, ld, smax, [1]))
        elif p3 == 2003:
            runs([src], lead_array, lead, r, lambda A, cn, ld, st, O: gma4vq(A[0], cn, O[0], p1, st, ld))
        elif p3 == 2004:
            runs([src], lead_array, lead, r, lambda A, cn, ld, st, O: tma4vq(A[0], cn, O[0], p1, st, ld))
        else:
            moving_average(src, n, r[0], p1, s, lead)  # its windows already end at a gap
        return r, m[0]
    if kind == 10:
        r = out(2)
        runs([o, h, lo, c], None, 0, r, lambda A, cn, ld, st, O: ab_ratio(*A, cn, p1, st, O[0], O[1]))
        return r, 100
    if kind == 11:
        r = out(1); on_close(r, lambda x, cn, ld, st, O: psycho(x, cn, ld, p1, st, O[0])); return r, 1
    if kind == 12:
        r = out(2)
        for k, p in enumerate((p1, p2)):
            a = [NV] * n
            moving_average(c, n, a, p, s, L)
            igyuk(c, a, n, s, r[k])
        return r, 100
    if kind == 13:
        r = out(7)
        widths = (float(p2), float(p3), float(p4))
        on_close(r, lambda x, cn, ld, st, O: bollinger(x, cn, ld, p1, widths, st, O))
        return r, mult
    if kind == 14:
        r = out(1)
        runs([c, h, lo], None, 0, r, lambda A, cn, ld, st, O: parabolic4vq(*A, cn, p1, p2, st, O[0]))
        return r, mult
    if kind == 15:
        r = out(1); on_close(r, lambda x, cn, ld, st, O: stdev4vq(x, cn, ld, p1, st, O[0])); return r, mult
    if kind == 16:
        r = out(1); on_close(r, lambda x, cn, ld, st, O: mao(x, cn, ld, p1, p2, st, O[0])); return r, 1
    if kind == 24:
        r = out(1); on_close(r, lambda x, cn, ld, st, O: reverse(x, cn, ld, p1, st, O[0])); return r, 1
    if kind == 25:
        r = out(1); m = [NV] * n; g = [NV] * n
        on_close([m, g], lambda x, cn, ld, st, O: macd(x, cn, ld, p3, p1, p2, st, O[0], O[1]))
        mao2(m, g, n, s, r[0]); return r, mult
    if kind == 26:
        r = out(2); stoch_slow(h, lo, c, n, p1, p2, s, r[0]); moving_average(r[0], n, r[1], p3, s, 0); return r, 1
    if kind == 27:
        r = out(2)
        runs([h, c, lo], None, 0, r, lambda A, cn, ld, st, O: dmi4vq(*A, cn, p1, st, O[0], O[1]))
        return r, 100
    if kind == 28:
        r = out(1); on_close(r, lambda x, cn, ld, st, O: rsi(x, cn, ld, p1, st, O[0])); return r, 1
    if kind == 29:
        r = out(2); a = [NV] * n; moving_average(c, n, a, p1, s, L); envelope(a, n, p2, s, r[0], r[1]); return r, mult
    if kind == 30:
        r = out(2); stoch_fast(h, lo, c, n, p1, s, r[0]); moving_average(r[0], n, r[1], p2, s, 0); return r, 1
    if kind == 31:
        r = out(5); a1 = [NV] * max(p1, 0); a2 = [NV] * max(p1, 0)
        ichimoku(h, lo, c, n, 0, p1, p2, p3, s, r[0], r[1], r[2], r[3], r[4], a1, a2)
        return r + [a1 + [NV] * (n - len(a1)), a2 + [NV] * (n - len(a2))], mult
    if kind == 32:
        r = out(3)
        runs([h, c, lo], None, 0, r, lambda A, cn, ld, st, O: adx4vq(*A, cn, p1, p2, st, O[0], O[1], O[2]))
        return r, 100
    if kind == 33:
        r = out(2); on_close(r, lambda x, cn, ld, st, O: macd(x, cn, ld, p3, p1, p2, st, O[0], O[1])); return r, mult
    if kind == 34:
        r = out(2); on_close(r, lambda x, cn, ld, st, O: trix(x, cn, ld, st, p1, p2, p3, O[0], O[1])); return r, 100
    if kind == 35:
        r = out(1); williams(h, c, lo, s, p1, n, r[0]); return r, 1
    if kind == 36:
        r = out(1)
        runs([h, lo, c], None, 0, r, lambda A, cn, ld, st, O: cci(*A, cn, st, p1, O[0]))
        return r, 100
    if kind == 37:
        r = out(2); ws = []
        for i in range(max(p3, 0)):
            a = [NV] * n; moving_average(c, n, a, p1 + i * p2, s, L); ws.append(a)
        if ws:
            r[0], r[1] = list(ws[0]), list(ws[-1])
        return r, mult
    if kind == 38:
        r = out(1)
        runs([h, lo, c, v], None, 0, r, lambda A, cn, ld, st, O: mfi(*A, cn, p1, st, O[0]))
        return r, 100
    if kind == 39:
        r = out(2); on_close(r, lambda x, cn, ld, st, O: roc(x, cn, ld, p1, st, O[0]))
        moving_average(r[0], n, r[1], p2, s, 0); return r, 100
    if kind == 40:
        r = out(1)
        runs([h, lo, c, v], None, 0, r, lambda A, cn, ld, st, O: ad_line(*A, cn, st, O[0]))
        return r, 1
    if kind == 41:
        r = out(1)
        runs([h, lo, c, v], None, 0, r, lambda A, cn, ld, st, O: chaikin_osc(*A, cn, p1, p2, st, O[0]))
        return r, 1
    if kind == 42:
        r = out(1); on_close(r, lambda x, cn, ld, st, O: opppsychology(x, ld, st, cn, p1, O[0])); return r, 100
    if kind == 43:
        r = out(1)
        runs([h, lo, c], c, L, r,
             lambda A, cn, ld, st, O: binary_wave(*A, cn, ld, st, p1, p2, p3, p4, O[0]))
        return r, 1
    if kind == 44:
        r = out(1); on_close(r, lambda x, cn, ld, st, O: band_b(x, cn, p1, p2, ld, st, O[0])); return r, 100
    if kind == 45:
        r = out(1); on_close(r, lambda x, cn, ld, st, O: nco(x, p1, cn, ld, st, O[0])); return r, mult
    if kind == 46:
        r = out(1); on_close(r, lambda x, cn, ld, st, O: band_width(x, cn, p1, p2, ld, st, O[0])); return r, 100
    if kind == 47:
        r = out(2)
        runs([h, lo, v], None, 0, r, lambda A, cn, ld, st, O: eom(*A, cn, st, O[0]))
        moving_average(r[0], n, r[1], p1, s, 0); return r, 1000
    if kind == 48:
        r = out(1)
        runs([h, lo, c], None, 0, r, lambda A, cn, ld, st, O: weighted_close(*A, cn, st, O[0]))
        return r, mult
    if kind == 49:
        r = out(1)
        runs([h, lo, c], None, 0, r, lambda A, cn, ld, st, O: williams_ad(*A, cn, st, O[0]))
        return r, mult
    if kind == 51:
        r = out(1)
        runs([h, lo, c], None, 0, r, lambda A, cn, ld, st, O: atr(*A, cn, st, p1, O[0]))
        return r, mult * 100
    if kind == 52:
        r = out(1)
        runs([h, lo], None, 0, r, lambda A, cn, ld, st, O: chaikin_vol(*A, cn, st, p1, p2, O[0]))
        return r, 100
    if kind == 53:
        r = out(1); on_close(r, lambda x, cn, ld, st, O: dpo(x, cn, ld, st, p1, O[0])); return r, mult
    if kind == 54:
        r = out(1)
        runs([h, lo], None, 0, r, lambda A, cn, ld, st, O: mass_index(*A, cn, st, p1, p2, O[0]))
        return r, 100
    if kind == 55:
        r = out(1); on_close(r, lambda x, cn, ld, st, O: momentum(x, cn, ld, p1, st, O[0])); return r, 100
    if kind in (56, 57):
        r = out(2)
        runs([c, v], None, 0, r, lambda A, cn, ld, st, O: volume_index(*A, cn, st, O[0], kind == 56))
        moving_average(r[0], n, r[1], p1, s, 0); return r, 100
    if kind == 58:
        r = out(3); price_channel(h, lo, c, n, s, p1, r[0], r[1], r[2]); return r, mult
    if kind == 59:
        r = out(1); on_close(r, lambda x, cn, ld, st, O: price_osc(x, cn, ld, st, p1, p2, O[0])); return r, 100
    if kind == 60:
        r = out(2)
        runs([v], None, 0, r, lambda A, cn, ld, st, O: volume_roc(A[0], cn, 0, st, p1, O[0]))
        moving_average(r[0], n, r[1], p2, s, 0); return r, 100
    if kind == 61:
        r = out(2)
        runs([v], None, 0, r, lambda A, cn, ld, st, O: volume_osc(A[0], cn, 0, st, p1, p2, O[0]))
        moving_average(r[0], n, r[1], p3, s, 0); return r, 100
    lr = {62: ("rsq", 100), 63: ("se", 100), 64: ("lri", mult), 65: ("lrs", mult), 67: ("tsf", mult)}
    if kind in lr:
        r = out(1)
        on_close(r, lambda x, cn, ld, st, O: lr_kind(lr[kind][0], x, cn, ld, st, p1, O[0]))
        return r, lr[kind][1]
    if kind == 66:
        r = out(1)
        runs([o, h, lo, c], None, 0, r, lambda A, cn, ld, st, O: swing_index(*A, cn, st, O[0]))
        return r, 100
    if kind == 68:
        r = out(1)
        runs([c], None, 0, r, lambda A, cn, ld, st, O: vhf(A[0], cn, st, p1, O[0]))
        return r, 100
    if kind == 69:
        r = out(1); on_close(r, lambda x, cn, ld, st, O: sigma(x, cn, ld, p1, st, O[0])); return r, 100
    if kind == 72:
        r = out(1); on_close(r, lambda x, cn, ld, st, O: rci(x, cn, ld, p1, st, O[0], mult)); return r, mult // 100
    if kind == 74:
        r = out(2)
        w = ({0: 3, 2: 60, 3: 120}.get(p3, 10)) if p1 == 1 else p2
        auto_trend(h, lo, w, n, s, r[0], r[1]); return r, mult
    if kind == 75:
        r = out(3); hl_band(h, lo, n, p1, s, r[0], r[1], r[2]); return r, mult
    if kind == 8:
        return [list(h), list(lo)], mult
    if kind == 17:
        r = out(5)
        runs([c, h, lo], None, 0, r, lambda A, cn, ld, st, O: pivot(*A, cn, st, O, 0))
        return r, mult
    if kind == 18:
        r = out(2); on_close(r, lambda x, cn, ld, st, O: sonar4vq(x, cn, ld, p1, p2, p3, st, O[0], O[1])); return r, 100
    if kind == 19:
        r = out(1)
        runs([c, v], None, 0, r, lambda A, cn, ld, st, O: obv(*A, cn, st, O[0]))
        return r, 1
    if kind == 20:
        r = out(1)
        runs([c, v], None, 0, r, lambda A, cn, ld, st, O: vr(*A, cn, 0, p1, st, O[0]))
        return r, 1
    if kind == 21:
        r = [[NV] * max(n, p1) for _ in range(4)]
        maemul(c[s:], v[s:], n - s, p1, r[0], r[1], r[2], r[3]); return r, mult
    if kind == 50:
        r = out(2)
        runs([o, h, lo, c], None, 0, r, lambda A, cn, ld, st, O: dmark(*A, cn, st, O[0], O[1], 0))
        return r, mult
    raise ValueError(kind)


# Parameters: the default set first, then two edge sets (short periods, long periods or
# switched-off widths) per kind.
PARAMS = {
    2: [(5, 999, 0, 20), (1, 1001, 2001, 20), (26, 999, 2002, 20), (9, 999, 2003, 20), (10, 999, 2004, 20), (4, 1002, 2004, 20)],
    8: [(5, 10, 15, 20)],
    10: [(26, 10, 15, 20), (1, 10, 15, 20), (120, 10, 15, 20)],
    11: [(12, 10, 15, 20), (1, 10, 15, 20), (150, 10, 15, 20)],
    12: [(5, 25, 15, 20), (1, 2, 15, 20), (150, 200, 15, 20)],
    13: [(20, 1, 2, 3), (2, 2, 0, -1), (200, 3, 1, 0)],
    14: [(20, 2, 15, 20), (2, 2, 15, 20), (40, 4, 15, 20)],
    15: [(20, 10, 15, 20), (1, 10, 15, 20), (150, 10, 15, 20)],
    16: [(5, 20, 15, 20), (1, 2, 15, 20), (150, 25, 15, 20)],
    17: [(5, 10, 15, 20)],
    18: [(9, 6, 9, 20), (1, 1, 1, 20), (26, 26, 26, 20)],
    19: [(5, 10, 15, 20)],
    20: [(14, 10, 15, 20), (1, 10, 15, 20), (100, 10, 15, 20)],
    21: [(20, 10, 15, 20), (1, 10, 15, 20), (400, 10, 15, 20)],
    24: [(10, 10, 15, 20), (1, 10, 15, 20), (150, 10, 15, 20)],
    25: [(12, 26, 9, 20), (2, 3, 1, 20), (50, 100, 40, 20)],
    26: [(14, 3, 3, 20), (1, 1, 1, 20), (100, 10, 10, 20)],
    27: [(14, 10, 15, 20), (1, 10, 15, 20), (100, 10, 15, 20)],
    28: [(14, 10, 15, 20), (2, 10, 15, 20), (140, 10, 15, 20)],
    29: [(25, 5, 15, 20), (1, 0, 15, 20), (150, 50, 15, 20)],
    30: [(14, 3, 15, 20), (1, 1, 15, 20), (100, 20, 15, 20)],
    31: [(26, 9, 52, 20), (2, 1, 3, 20), (60, 30, 120, 20), (9, 26, 52, 20)],
    32: [(14, 14, 15, 20), (1, 1, 15, 20), (50, 50, 15, 20)],
    33: [(12, 26, 9, 20), (1, 2, 1, 20), (50, 100, 50, 20)],
    34: [(12, 1, 9, 20), (1, 1, 1, 20), (30, 5, 20, 20)],
    35: [(14, 10, 15, 20), (1, 10, 15, 20), (150, 10, 15, 20)],
    36: [(20, 10, 15, 20), (1, 10, 15, 20), (150, 10, 15, 20)],
    37: [(5, 5, 6, 20), (1, 1, 1, 20), (10, 20, 7, 20)],
    38: [(14, 10, 15, 20), (1, 10, 15, 20), (150, 10, 15, 20)],
    39: [(12, 9, 15, 20), (1, 1, 15, 20), (150, 40, 15, 20)],
    40: [(5, 10, 15, 20)],
    41: [(3, 10, 15, 20), (1, 2, 15, 20), (30, 100, 15, 20)],
    42: [(14, 10, 15, 20), (1, 10, 15, 20), (140, 10, 15, 20)],
    43: [(12, 12, 14, 3), (1, 1, 1, 1), (30, 30, 30, 10)],
    44: [(20, 200, 15, 20), (2, 100, 15, 20), (150, 0, 15, 20)],
    45: [(10, 10, 15, 20), (1, 10, 15, 20), (150, 10, 15, 20)],
    46: [(20, 200, 15, 20), (2, 100, 15, 20), (150, 0, 15, 20)],
    47: [(9, 10, 15, 20), (1, 10, 15, 20), (100, 10, 15, 20)],
    48: [(5, 10, 15, 20)],
    49: [(5, 10, 15, 20)],
    50: [(5, 10, 15, 20)],
    51: [(14, 10, 15, 20), (1, 10, 15, 20), (150, 10, 15, 20)],
    52: [(10, 10, 15, 20), (1, 1, 15, 20), (100, 100, 15, 20)],
    53: [(20, 10, 15, 20), (1, 10, 15, 20), (151, 10, 15, 20)],
    54: [(9, 25, 15, 20), (1, 1, 15, 20), (50, 100, 15, 20)],
    55: [(10, 10, 15, 20), (1, 10, 15, 20), (150, 10, 15, 20)],
    56: [(10, 10, 15, 20), (1, 10, 15, 20), (255, 10, 15, 20)],
    57: [(10, 10, 15, 20), (1, 10, 15, 20), (255, 10, 15, 20)],
    58: [(20, 10, 15, 20), (1, 10, 15, 20), (150, 10, 15, 20)],
    59: [(10, 20, 15, 20), (1, 2, 15, 20), (50, 150, 15, 20)],
    60: [(12, 9, 15, 20), (1, 1, 15, 20), (150, 40, 15, 20)],
    61: [(5, 10, 9, 20), (1, 2, 1, 20), (50, 150, 30, 20)],
    62: [(14, 10, 15, 20), (2, 10, 15, 20), (150, 10, 15, 20)],
    63: [(14, 10, 15, 20), (4, 10, 15, 20), (150, 10, 15, 20)],
    64: [(14, 10, 15, 20), (2, 10, 15, 20), (150, 10, 15, 20)],
    65: [(14, 10, 15, 20), (2, 10, 15, 20), (150, 10, 15, 20)],
    66: [(5, 10, 15, 20)],
    67: [(14, 10, 15, 20), (2, 10, 15, 20), (150, 10, 15, 20)],
    68: [(28, 10, 15, 20), (1, 10, 15, 20), (150, 10, 15, 20)],
    69: [(20, 10, 15, 20), (1, 10, 15, 20), (150, 10, 15, 20)],
    72: [(9, 10, 15, 20), (1, 10, 15, 20), (52, 10, 15, 20)],
    74: [(0, 10, 15, 20), (1, 10, 2, 20), (0, 1, 15, 20)],
    75: [(20, 10, 15, 20), (1, 10, 15, 20), (150, 10, 15, 20)],
}

# The recursions whose double steps may land on the other side of a rounding edge when the
# carried value is summed in another order: one unit either way.
TOLERANT = set()

MULT = {"jpy": 100000, "eur": 10000000, "edge": 100000, "gap": 100000}
DECIMALS = {"jpy": 5, "eur": 7, "edge": 5, "gap": 5}


def catalogue():
    """Labels, title and scale of each kind, as catalogue_expectations.csv types them from the
    catalogue's table."""
    kinds = {}
    with open(os.path.join(HERE, "catalogue_expectations.csv"), encoding="utf-8") as f:
        next(f)
        for row in f:
            x = row.rstrip("\n").split(",")
            kinds[int(x[0])] = (x[1], x[2], x[5])
    return kinds


def decimals_of(scale, fixture):
    if scale in ("source", "source*100", "source/100"):
        return DECIMALS[fixture]
    if scale == "source/2":
        return 2
    if scale in ("default", "volume"):
        return 0  # the volume series of the fixtures has no decimals
    return int(scale.split("/")[1])


def cell(v):
    if v == NV:
        return ""
    if v == EMPTY:
        return "M"
    return str(v)


def main():
    os.makedirs(GOLDEN, exist_ok=True)
    for old in os.listdir(GOLDEN):
        os.remove(os.path.join(GOLDEN, old))
    fixtures = make_fixtures()
    for name, (bars, lead) in fixtures.items():
        write_fixture(name, bars, lead)
    rows = []
    kinds = catalogue()
    for kind in sorted(PARAMS):
        for index, P in enumerate(PARAMS[kind]):
            for name, (bars, lead) in fixtures.items():
                if name == "eur" and index > 0 and kind != 2:
                    continue  # the wide prices with the default set (every average type)
                ch = Chart(bars, lead)
                lines, mult = build(kind, P, ch, MULT[name])
                key = "%d_%d_%d_%d_%d_%s" % ((kind,) + tuple(P) + (name,))
                n = len(lines[0])
                keep = [i for i in range(n) if i < BLANKS + KEEP or i >= n - KEEP]
                with open(os.path.join(GOLDEN, key + ".csv"), "w") as out:
                    out.write("slot,time,line0,line1,line2,line3,line4,line5,line6\n")
                    for i in keep:
                        vals = [cell(lines[k][i]) if k < len(lines) else "" for k in range(7)]
                        t = ch.times[i] if i < len(ch.times) else 0
                        out.write("%d,%d,%s\n" % (i, t, ",".join(vals)))
                labels, title, scale = kinds[kind]
                if kind == 2:
                    labels = "%d MA" % P[0]
                rows.append("%d,%d,%d,%d,%d,%s,%d/%d,%s;%s,%d\n" % (
                    (kind,) + tuple(P) + (name, mult, decimals_of(scale, name), labels, title,
                                          1 if kind in TOLERANT else 0)))
    with open(os.path.join(HERE, "manifest.csv"), "w", encoding="utf-8") as out:
        out.write("kind,p1,p2,p3,p4,fixture,scale,labels,tolerance\n")
        out.writelines(rows)


if __name__ == "__main__":
    main()
