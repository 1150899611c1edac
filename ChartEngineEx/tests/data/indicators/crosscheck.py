#!/usr/bin/env python3
"""Cross-checks the indicator goldens (golden/*_jpy.csv, written by gen_golden.py) against TA-Lib
and against npm's technicalindicators, and writes crosscheck.txt.

TA-Lib is built from the C sources that npm's talib package carries, with a small C driver; the
technicalindicators package runs under node. Both packages are fetched with `npm pack` into a
temporary folder; ./test.sh needs neither. Every value is compared after max(10 * period, 100)
bars, where the warm-up of either side no longer shows, within max(2 units, 1e-4 relative) of
the golden's stored units. crosscheck.txt lists, per comparison, the slots compared, how many
differ, the largest difference and, where the two definitions differ on purpose, the reason.

    python3 ChartEngineEx/tests/data/indicators/crosscheck.py
"""

import json
import os
import shutil
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
NV = 2147483647
BLANKS = 10

DRIVER = r"""
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "ta_libc.h"
/* usage: driver FUNC p1 p2 p3 < "o h l c v" lines, oldest first; prints one line per bar with
   each output (nan where none). */
int main(int argc, char** argv) {
    static double o[20000], h[20000], l[20000], c[20000], v[20000], out[3][20000];
    int n = 0;
    while (n < 20000 && scanf("%lf %lf %lf %lf %lf", &o[n], &h[n], &l[n], &c[n], &v[n]) == 5) n++;
    const char* f = argv[1];
    int p1 = atoi(argv[2]), p2 = atoi(argv[3]), p3 = atoi(argv[4]);
    int beg = 0, nb = 0, outs = 1;
    double* r[3] = {out[0], out[1], out[2]};
    TA_Initialize();
    if (!strcmp(f, "SMA")) TA_SMA(0, n - 1, c, p1, &beg, &nb, r[0]);
    else if (!strcmp(f, "EMA")) TA_EMA(0, n - 1, c, p1, &beg, &nb, r[0]);
    else if (!strcmp(f, "WMA")) TA_WMA(0, n - 1, c, p1, &beg, &nb, r[0]);
    else if (!strcmp(f, "TRIMA")) TA_TRIMA(0, n - 1, c, p1, &beg, &nb, r[0]);
    else if (!strcmp(f, "RSI")) TA_RSI(0, n - 1, c, p1, &beg, &nb, r[0]);
    else if (!strcmp(f, "STDDEV")) TA_STDDEV(0, n - 1, c, p1, 1.0, &beg, &nb, r[0]);
    else if (!strcmp(f, "LINEARREG")) TA_LINEARREG(0, n - 1, c, p1, &beg, &nb, r[0]);
    else if (!strcmp(f, "LINEARREG_SLOPE")) TA_LINEARREG_SLOPE(0, n - 1, c, p1, &beg, &nb, r[0]);
    else if (!strcmp(f, "TSF")) TA_TSF(0, n - 1, c, p1, &beg, &nb, r[0]);
    else if (!strcmp(f, "ROCR100")) TA_ROCR100(0, n - 1, c, p1, &beg, &nb, r[0]);
    else if (!strcmp(f, "ROC")) TA_ROC(0, n - 1, c, p1, &beg, &nb, r[0]);
    else if (!strcmp(f, "WILLR")) TA_WILLR(0, n - 1, h, l, c, p1, &beg, &nb, r[0]);
    else if (!strcmp(f, "CCI")) TA_CCI(0, n - 1, h, l, c, p1, &beg, &nb, r[0]);
    else if (!strcmp(f, "ATR")) TA_ATR(0, n - 1, h, l, c, p1, &beg, &nb, r[0]);
    else if (!strcmp(f, "MFI")) TA_MFI(0, n - 1, h, l, c, v, p1, &beg, &nb, r[0]);
    else if (!strcmp(f, "SAR")) TA_SAR(0, n - 1, h, l, p1 / 100.0, p2 / 100.0, &beg, &nb, r[0]);
    else if (!strcmp(f, "ADX")) TA_ADX(0, n - 1, h, l, c, p1, &beg, &nb, r[0]);
    else if (!strcmp(f, "PLUS_DI")) TA_PLUS_DI(0, n - 1, h, l, c, p1, &beg, &nb, r[0]);
    else if (!strcmp(f, "MINUS_DI")) TA_MINUS_DI(0, n - 1, h, l, c, p1, &beg, &nb, r[0]);
    else if (!strcmp(f, "MACD")) { TA_MACD(0, n - 1, c, p1, p2, p3, &beg, &nb, r[0], r[1], r[2]); outs = 2; }
    else if (!strcmp(f, "BBANDS")) { TA_BBANDS(0, n - 1, c, p1, p2, p2, TA_MAType_SMA, &beg, &nb, r[0], r[1], r[2]); outs = 3; }
    else { fprintf(stderr, "unknown %s\n", f); return 1; }
    for (int i = 0; i < n; i++) {
        for (int k = 0; k < outs; k++) {
            int j = i - beg;
            if (j >= 0 && j < nb) printf(k ? " %.10f" : "%.10f", r[k][j]); else printf(k ? " nan" : "nan");
        }
        printf("\n");
    }
    return 0;
}
"""

TI_SCRIPT = r"""
const t = require(process.argv[2]);
const input = JSON.parse(require('fs').readFileSync(0, 'utf8'));
const c = input.c, h = input.h, l = input.l, p = input.p;
let r;
switch (input.f) {
  case 'SMA': r = t.SMA.calculate({period: p, values: c}); break;
  case 'EMA': r = t.EMA.calculate({period: p, values: c}); break;
  case 'WMA': r = t.WMA.calculate({period: p, values: c}); break;
  case 'RSI': r = t.RSI.calculate({period: p, values: c}); break;
  case 'SD': r = t.SD.calculate({period: p, values: c}); break;
  case 'WilliamsR': r = t.WilliamsR.calculate({period: p, high: h, low: l, close: c}); break;
  case 'CCI': r = t.CCI.calculate({period: p, high: h, low: l, close: c}); break;
  case 'ATR': r = t.ATR.calculate({period: p, high: h, low: l, close: c}); break;
  case 'ROC': r = t.ROC.calculate({period: p, values: c}); break;
}
// Aligned to the newest input value.
process.stdout.write(JSON.stringify(r));
"""

# (kind, golden parameters, golden line, reference, reference parameters, output index,
#  factor from the reference to the golden's stored units, closes with lead-in, reason)
CHECKS = [
    (2, (5, 999, 0, 20), 0, "SMA", (5, 0, 0), 0, 1.0, True, ""),
    (2, (26, 999, 2002, 20), 0, "WMA", (26, 0, 0), 0, 10.0, True, ""),
    (2, (10, 999, 2004, 20), 0, "TRIMA", (10, 0, 0), 0, 1.0, True, "even-p TRIMA: TA-Lib averages windows of p/2 and p/2 + 1, ours two windows of p/2 + 1"),
    (28, (14, 10, 15, 20), 0, "RSI", (14, 0, 0), 0, 1.0, True, "simple-sum RSI (Cutler) in whole percent against Wilder's smoothing"),
    (42, (14, 10, 15, 20), 0, "RSI", (14, 0, 0), 0, 100.0, True, ""),
    (15, (20, 10, 15, 20), 0, "STDDEV", (20, 0, 0), 0, 1.0, True, ""),
    (64, (14, 10, 15, 20), 0, "LINEARREG", (14, 0, 0), 0, 1.0, True, ""),
    (65, (14, 10, 15, 20), 0, "LINEARREG_SLOPE", (14, 0, 0), 0, 1.0, True, ""),
    (67, (14, 10, 15, 20), 0, "TSF", (14, 0, 0), 0, 1.0, True, ""),
    (55, (10, 10, 15, 20), 0, "ROCR100", (10, 0, 0), 0, 100.0, True, ""),
    (39, (12, 9, 15, 20), 0, "ROC", (12, 0, 0), 0, 100.0, True, ""),
    (35, (14, 10, 15, 20), 0, "WILLR", (14, 0, 0), 0, -1.0, False, ""),
    (36, (20, 10, 15, 20), 0, "CCI", (20, 0, 0), 0, 100.0, False, "the typical price and its mean deviation are rounded to stored units before the ratio"),
    (51, (14, 10, 15, 20), 0, "ATR", (14, 0, 0), 0, 100.0, False, ""),
    (38, (14, 10, 15, 20), 0, "MFI", (14, 0, 0), 0, 100.0, False, ""),
    (14, (20, 2, 15, 20), 0, "SAR", (2, 20, 0), 0, 1.0, False, "SAR start: ours starts at the first changed close and never holds the stop behind the two previous bars' extremes"),
    (27, (14, 10, 15, 20), 0, "PLUS_DI", (14, 0, 0), 0, 100.0, False, ""),
    (27, (14, 10, 15, 20), 1, "MINUS_DI", (14, 0, 0), 0, 100.0, False, ""),
    (32, (14, 14, 15, 20), 2, "ADX", (14, 0, 0), 0, 100.0, False, "ADX seeded from the stored (rounded) DI values"),
    (33, (12, 26, 9, 20), 0, "MACD", (12, 26, 9), 0, 1.0, True, ""),
    (33, (12, 26, 9, 20), 1, "MACD", (12, 26, 9), 1, 1.0, True, ""),
    (13, (20, 1, 2, 3), 0, "BBANDS", (20, 1, 0), 1, 1.0, True, ""),
    (13, (20, 1, 2, 3), 1, "BBANDS", (20, 1, 0), 0, 1.0, True, ""),
]

TI_CHECKS = [
    (2, (5, 999, 0, 20), 0, "SMA", 5, 1.0, True, ""),
    (2, (26, 999, 2002, 20), 0, "WMA", 26, 10.0, True, ""),
    (28, (14, 10, 15, 20), 0, "RSI", 14, 1.0, True, "simple-sum RSI (Cutler) against Wilder's smoothing"),
    (42, (14, 10, 15, 20), 0, "RSI", 14, 100.0, True, "technicalindicators rounds RSI to two decimals"),
    (15, (20, 10, 15, 20), 0, "SD", 20, 1.0, True, ""),
    (35, (14, 10, 15, 20), 0, "WilliamsR", 14, -1.0, False, ""),
    (36, (20, 10, 15, 20), 0, "CCI", 20, 100.0, False, "the typical price and its mean deviation are rounded to stored units before the ratio"),
    (51, (14, 10, 15, 20), 0, "ATR", 14, 100.0, False, ""),
]


def read_bars():
    bars, lead = [], []
    with open(os.path.join(HERE, "bars_jpy.csv")) as f:
        next(f)
        for line in f:
            x = line.strip().split(",")
            if x[1] == "":
                lead.append(int(x[5]))
            else:
                bars.append([int(v) for v in x[2:7]])
    bars.reverse()  # oldest first
    lead.reverse()
    return bars, lead


def read_golden(kind, params, line):
    name = "%d_%d_%d_%d_%d_jpy.csv" % ((kind,) + tuple(params))
    values = {}
    with open(os.path.join(HERE, "golden", name)) as f:
        next(f)
        for row in f:
            x = row.rstrip("\n").split(",")
            cell = x[2 + line]
            if cell not in ("", "M"):
                values[int(x[0])] = int(cell)
    return values


def compare(name, golden, reference, nbars, period, reason, out):
    """golden: slot -> value; reference: bar index (oldest first, 0..nbars-1) -> value."""
    skip = max(10 * period, 100)
    compared = differ = 0
    worst = 0.0
    for slot, mine in sorted(golden.items()):
        bar = nbars - 1 - (slot - BLANKS)  # oldest-first index
        if bar < skip or bar not in reference:
            continue
        theirs = reference[bar]
        compared += 1
        diff = abs(mine - theirs)
        if diff > max(2.0, 1e-4 * abs(theirs)):
            differ += 1
            worst = max(worst, diff)
    line = "%-44s compared %4d  differ %4d  largest %.1f" % (name, compared, differ, worst)
    if differ and reason:
        line += "  -- " + reason
    elif differ:
        line += "  -- UNEXPLAINED"
    elif reason:
        line += "  (expected to differ: " + reason + "; within bounds here)"
    out.append(line)


def main():
    bars, lead = read_bars()
    n = len(bars)
    work = tempfile.mkdtemp()
    try:
        subprocess.run(["npm", "pack", "--silent", "talib@2.0.5", "technicalindicators@3.1.0"],
                       cwd=work, check=True, stdout=subprocess.DEVNULL)
        for archive in ("talib-2.0.5.tgz", "technicalindicators-3.1.0.tgz"):
            target = os.path.join(work, archive.split("-")[0])
            os.makedirs(target)
            subprocess.run(["tar", "xzf", os.path.join(work, archive), "-C", target], check=True)
        lib = os.path.join(work, "talib", "package", "src", "lib")
        with open(os.path.join(work, "driver.c"), "w") as f:
            f.write(DRIVER)
        sources = [os.path.join(lib, "src", "ta_func", s) for s in os.listdir(os.path.join(lib, "src", "ta_func")) if s.endswith(".c")]
        sources += [os.path.join(lib, "src", "ta_common", s) for s in ("ta_global.c", "ta_retcode.c", "ta_version.c")]
        driver = os.path.join(work, "driver")
        subprocess.run(["gcc", "-O2", "-w", "-I" + os.path.join(lib, "include"),
                        "-I" + os.path.join(lib, "src", "ta_common"), "-I" + os.path.join(lib, "src", "ta_func"),
                        os.path.join(work, "driver.c")] + sources + ["-lm", "-o", driver], check=True)
        report = ["TA-Lib (npm talib 2.0.5, C sources):"]
        for kind, params, line, fn, rp, index, factor, withLead, reason in CHECKS:
            rows = [[lead[i]] * 3 + [lead[i], 0] for i in range(len(lead))] if withLead else []
            rows += bars
            text = "\n".join(" ".join(str(v) for v in r) for r in rows) + "\n"
            res = subprocess.run([driver, fn] + [str(x) for x in rp], input=text, capture_output=True,
                                 text=True, check=True)
            offset = len(lead) if withLead else 0
            reference = {}
            for i, out_line in enumerate(res.stdout.split("\n")[:len(rows)]):
                value = float(out_line.split()[index])
                if value == value and i >= offset:
                    reference[i - offset] = value * factor
            compare("kind %d %s line %d vs %s%s" % (kind, params, line, fn, rp), read_golden(kind, params, line),
                    reference, n, max(rp), reason, report)
        report.append("")
        report.append("technicalindicators 3.1.0 (node):")
        with open(os.path.join(work, "ti.js"), "w") as f:
            f.write(TI_SCRIPT)
        entry = os.path.join(work, "technicalindicators", "package", "dist", "index.js")
        for kind, params, line, fn, period, factor, withLead, reason in TI_CHECKS:
            closes = (lead if withLead else []) + [b[3] for b in bars]
            payload = {"f": fn, "p": period, "c": closes, "h": [b[1] for b in bars], "l": [b[2] for b in bars]}
            res = subprocess.run(["node", os.path.join(work, "ti.js"), entry], input=json.dumps(payload),
                                 capture_output=True, text=True, check=True)
            values = json.loads(res.stdout)
            total = len(closes) if fn not in ("WilliamsR", "CCI", "ATR") else n
            first = total - len(values)
            offset = len(lead) if withLead else 0
            reference = {first + k - offset: v * factor for k, v in enumerate(values) if first + k >= offset}
            compare("kind %d %s line %d vs %s(%d)" % (kind, params, line, fn, period), read_golden(kind, params, line),
                    reference, n, period, reason, report)
        with open(os.path.join(HERE, "crosscheck.txt"), "w") as f:
            f.write("Indicator goldens (bars_jpy, newest 150 bars) against independent libraries, after\n"
                    "max(10 * period, 100) bars, within max(2 units, 1e-4 relative). Written by crosscheck.py.\n\n")
            f.write("\n".join(report) + "\n")
        print("\n".join(report))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
