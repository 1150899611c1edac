#!/usr/bin/python3
"""The chart screen's shipped default settings, Data/ChartTecProperty.dat, and the golden texts
of the chart screen's settings tests, from a table of their own (not from the C++ code).

  make_chart_tec_property.py            write the files below
  make_chart_tec_property.py --check    exit 1 when a file differs from what would be written

Files:
  resources/Data/ChartTecProperty.dat   version 2, every key with its labels, UTF-8, CR LF
  screens/Scr3002/tests/data/settings/default_written.txt
      the text the writer makes of the built-in defaults on an empty text (no label keys; keys in
      the order the writer writes them)
  screens/Scr3002/tests/data/settings/indicators_read.txt
      the 44 indicator records as an independent reader of the shipped file sees them (the key
      deviations applied: the Bollinger band's crossed suffixes 2 and 3, MAWEAVE's fixed values,
      the missing label and width keys), one line per record
"""

import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DAT = os.path.join(ROOT, "resources", "Data", "ChartTecProperty.dat")
GOLDEN = os.path.join(ROOT, "screens", "Scr3002", "tests", "data", "settings")


def rgb(r, g, b):
    return (r, g, b)


def rgb_text(c):
    return "RGB(%d,%d,%d)" % c


PALETTE = [rgb(255, 0, 18), rgb(45, 104, 255), rgb(25, 180, 0), rgb(255, 132, 0), rgb(0, 135, 135),
           rgb(200, 200, 200)]
G = rgb(25, 180, 0)
RED = rgb(255, 0, 18)
BLUE = rgb(45, 104, 255)

# kind, word, display name, [(param label or None, value)], [(line label, colour, width)]
INDICATORS = [
    (36, "CCI", "CCI", [("期間", 14)], [("CCI", G, 1)]),
    (41, "CO", "CO", [("A/D短期移動平均", 5), ("A/D長期移動平均", 10)], [("CO", G, 1)]),
    (38, "MFI", "MFI", [("期間", 14)], [("MFI", G, 1)]),
    (19, "OBV", "OBV", [], [("OBV", G, 1)]),
    (20, "VR", "VR", [("期間", 20)], [("VR", G, 1)]),
    (12, "IGYUKRATE", "乖離率", [("短期移動平均", 20), ("長期移動平均", 60)],
     [("短期率", G, 1), ("長期率", rgb(255, 132, 0), 1)]),
    (11, "PSYCHOLOGYLINE", "サイコロジカルライン", [("期間", 10)],
     [("サイコロジカルライン", G, 1)]),
    (10, "ABRATIO", "強弱レシオ", [("期間", 20)], [("A_Ratio", RED, 1), ("B_Ratio", BLUE, 1)]),
    (32, "ADX", "ADX", [("DMI移動平均", 14), ("ADX移動平均", 14)],
     [("+DI", RED, 1), ("-DI", BLUE, 1), ("ADX", G, 1)]),
    (52, "CV", "CV", [("期間", 10)], [("CV", G, 1)]),
    (28, "RSI", "RSI", [("期間", 14)], [("RSI", G, 1)]),
    (15, "STDEV", "STDEV", [("移動平均", 20)], [("StDev", G, 1)]),
    (30, "STOCHASTICFAST", "ストキャスティクFAST", [("Fast%K", 14), ("Fast%D", 5)],
     [("Fast%K", RED, 1), ("Fast%D", G, 1)]),
    (26, "STOCHASTICSLOW", "ストキャスティクSLOW", [("期間", 14), ("Slow%K", 5), ("Slow%D", 3)],
     [("Slow%K", RED, 1), ("Slow%D", G, 1)]),
    (18, "SONAR", "SONAR", [("EMA期間", 9), ("Sonar期間", 9), ("Sonar移動平均", 5)],
     [("Sonar", RED, 1), ("Sonar移動平均", G, 1)]),
    (34, "TRIX", "TRIX", [("短期移動平均", 12), ("長期移動平均", 5), ("Signal", 9)],
     [("Trix", G, 1)]),
    (35, "WILLIAMS", "ウィリアムズ％R", [("期間", 14)], [("ウィリアムズ％R", G, 1)]),
    (13, "BOLLINGERBAND", "ボリンジャーバンド",
     [("移動平均", 20), ("標準偏差１（σ）", 2), ("標準偏差２（σ）", 1), ("標準偏差３（σ）", 3)],
     [("中心線", rgb(0, 147, 0), 1), ("標準偏差１（σ）", rgb(255, 104, 32), 1),
      ("標準偏差２（σ）", rgb(255, 255, 0), 1), ("標準偏差３（σ）", rgb(255, 0, 0), 1)]),
    (50, "DEMARK", "DEMARK", [], [("予想高値", RED, 1), ("予想安値", BLUE, 1)]),
    (29, "ENVELOPE", "エンベロープ", [("移動平均", 20), ("加減値", 2)],
     [("Env上限値", RED, 1), ("Env下限値", BLUE, 1)]),
    (39, "ROC", "ROC", [(None, 12)], [("ROC", G, 1)]),
    (24, "REVERSE", "REVERSE", [("期間", 10)], [("REVERSE", G, 1)]),
    (16, "VMAO", "VMAO", [("短期移動平均", 5), ("長期移動平均", 20)], [("VMAO", G, 1)]),
    (37, "MAWEAVE", "MAWEAVE", [("開始時間", 5), ("増加日", 2), ("MA個数", 20)],
     [("網チャート", rgb(200, 200, 200), 1)]),
    (31, "EQUALDIVIDED", "一目均衡表",
     [("基準、遅行、先行1期間", 26), ("転換先期間", 9), ("先行SPAN2", 52), ("線表示", 0)],
     [("基準線", rgb(255, 132, 0), 1), ("転換線", rgb(0, 135, 135), 1), ("遅行SPAN", G, 1),
      ("先行SPAN1", rgb(127, 127, 127), 1), ("先行SPAN2", rgb(197, 197, 197), 1)]),
    (40, "ADLINE", "A/Dライン", [], [("A/Dライン", G, 1)]),
    (47, "EOM", "EOM", [("期間", 14), ("SIGNAL", 10)],
     [("EOM", G, 1), ("SIGNAL", rgb(0, 135, 135), 1)]),
    (27, "DMI", "DMI", [("期間", 14)], [("+DI", RED, 1), ("-DI", BLUE, 1)]),
    (33, "MACD", "MACD", [("短期移動平均", 12), ("長期移動平均", 26), ("Signal", 9)],
     [("MACD", RED, 1), ("Signal", G, 1), ("ゼロライン", G, 1)]),
    (25, "MACDOSC", "MACD OSC", [("短期移動平均", 12), ("長期移動平均", 26), ("Signal", 9)],
     [("上昇色", rgb(204, 0, 0), 1), ("下落色", rgb(71, 111, 202), 1),
      ("保合色", rgb(45, 146, 55), 1)]),
    (14, "PARABOLICSAR", "SAR", [("AF最大値", 20), ("AF増加分", 2)], [("SAR", G, 2)]),
    (17, "PIVOT", "ピボット・ポイント", [],
     [("ピボット", RED, 1), ("1次支持", BLUE, 1), ("2次支持", G, 1),
      ("1次抵抗", rgb(255, 132, 0), 1), ("2次抵抗", rgb(0, 135, 135), 1)]),
    (70, "PRICEMOVINGAVG", "価格移動平均", [], []),
    (1, "GENERALVOL", "出来高", [], []),
    (71, "VOLUMEMOVINGAVG", "出来高移動平均", [], []),
    (56, "NVI", "NVI", [("Signal", 9)], [("NVI", RED, 1), ("NVI Signal", BLUE, 1)]),
    (57, "PVI", "PVI", [("Signal", 9)], [("PVI", RED, 1), ("PVI Signal", BLUE, 1)]),
    (60, "VOLUMEROC", "VOLUMEROC", [("期間", 10), ("Signal", 9)],
     [("Volume ROC", RED, 1), ("Signal", BLUE, 1)]),
    (8, "FIBONACCI", "FIBONACCI", [("画面範囲", 1), ("全てのデータ", 0)],
     [("61.8%", rgb(255, 255, 255), 1), ("50%", rgb(255, 255, 255), 1),
      ("38.2%", rgb(255, 255, 255), 1), ("127.2%", rgb(255, 255, 255), 1)]),
    (72, "RCI", "RCI", [("期間", 14)], [("RCI", G, 1)]),
    (73, "EMA", "指数平滑移動平均", [], []),
    (74, "AUTOTREND", "自動トレンドライン", [(None, 0), (None, 30), (None, 1), (None, 0), (None, 0)],
     [("支持線", rgb(0, 0, 255), 1), ("抵抗線", rgb(255, 0, 0), 1)]),
    (75, "HLBAND", "HLバンド", [("期間", 20)],
     [("Hバンド", rgb(255, 0, 0), 2), ("Lバンド", rgb(0, 147, 0), 2),
      ("中間線", rgb(0, 255, 255), 2)]),
    (21, "MEAMUL_INCLUDE", "価格帯別出来高", [("価格帯本数", 5)],
     [("価格帯", rgb(45, 110, 35), 1), ("出来高", rgb(255, 255, 255), 1)]),
]
SHOWN = [0, 2, 1, 21]  # price, moving averages, volume, volume by price

DISPLAY = [("Show_Tooltip", 0), ("Show_SearchDataWnd", 0), ("Show_SearchDataList", 0),
           ("Show_CrossCursor", 0), ("Show_Reverse", 0), ("Style_RegionMinMax", 1),
           ("Style_View", 0)]
FONT = [("Height", -12), ("Width", 0), ("Escapement", 0), ("Orientation", 0), ("Weight", 400),
        ("Italic", 0), ("Underline", 0), ("StrikeOut", 0), ("CharSet", 128), ("OutPrecision", 3),
        ("ClipPrecision", 2), ("Quality", 1), ("PitchAndFamily", 50), ("FaceName", "ＭＳ Ｐゴシック")]
CONTRACT_SIDES = [("Sell", rgb(0, 255, 255), 5, rgb(192, 255, 255), rgb(40, 40, 40)),
                  ("Buy", rgb(255, 0, 255), 1, rgb(255, 192, 203), rgb(40, 40, 40))]
ORDER_SIDES = [("Sell", rgb(0, 255, 255), 1, rgb(192, 255, 255), rgb(40, 40, 40)),
               ("Buy", rgb(255, 0, 255), 1, rgb(255, 192, 203), rgb(40, 40, 40)),
               ("Sell_Settle", rgb(0, 0, 255), 1, rgb(192, 255, 255), rgb(0, 0, 255)),
               ("Buy_Settle", rgb(255, 0, 0), 1, rgb(255, 192, 203), rgb(255, 0, 0))]
MA = [(1, 5, rgb(51, 153, 255)), (1, 15, rgb(255, 255, 0)), (1, 60, rgb(255, 51, 255)),
      (1, 120, rgb(255, 162, 255)), (1, 180, rgb(155, 0, 51)), (0, 300, rgb(0, 0, 0))]
EMA = [(1, 6), (1, 16), (1, 61), (1, 121), (1, 181), (0, 301)]


def group_key(prefix, word, count, n):
    return prefix + word if count == 1 else "%s%s%d" % (prefix, word, n)


def band_slot(n):
    return {2: 2, 3: 1}.get(n, n - 1)


def sections(labels):
    """[(section, [(key, value)])] of the built-in defaults, in the writer's order."""
    main = [("Chart_Config_Version", 2)] + DISPLAY
    jm = [("ChartStyle", 1)]
    if labels:
        jm += [("ChartName", "価格チャート"), ("MovingAvarage", "移動平均")]
    jm += [("LineColor_PRICE", rgb_text(rgb(255, 0, 51))), ("3DEffect_PRICE", 0),
           ("LineThick_PRICE", 1), ("AmericaColor", rgb_text(rgb(255, 51, 255))),
           ("JapanUpColor", rgb_text(rgb(255, 0, 51))), ("JapanUpFillFlag", 0),
           ("JapanDownColor", rgb_text(rgb(64, 224, 208))), ("JapanDownFillFlag", 0),
           ("BarColor", rgb_text(rgb(106, 106, 117))), ("BackColor", rgb_text(rgb(50, 50, 50))),
           ("CurPriceLineShow", 1), ("CurPriceLineColor", rgb_text(rgb(0, 200, 0)))]
    pos = [("ContractLine_DispOption", 2), ("ContractLine_DispInfoItem", 3784),
           ("ContractLine_OpenScreen", 2001)]
    pos += [("ContractLine_Profits%d" % (i + 1), v)
            for i, v in enumerate((10000, 20000, 50000, 100000))]

    def group(prefix, font_prefix, side, line, style, back, fore):
        out = [("%s_LineColor%s" % (prefix, side), rgb_text(line)),
               ("%s_LineStyle%s" % (prefix, side), style),
               ("%s_LableBackColor%s" % (prefix, side), rgb_text(back)),
               ("%s_LableForeColor%s" % (prefix, side), rgb_text(fore))]
        return out + [("%s%s_lf%s" % (font_prefix, side, f), v) for f, v in FONT]
    for side in CONTRACT_SIDES:
        pos += group("ContractLine", "Contract", *side)
    pos += [("OrderLine_DispOption", 414), ("OrderLine_DispInfoItem", 4607)]
    for side in ORDER_SIDES:
        pos += group("OrderLine", "Order", *side)
    out = [("ChartMainProperty", main), ("JipyoMainProperty", jm), ("PositionDisp", pos)]
    out.append(("MaUsed", [("MaUsed%d" % (i + 1), MA[i % 6][0]) for i in range(12)]))
    out.append(("MaPeriod", [("MaPeriod%d" % (i + 1), MA[i % 6][1]) for i in range(12)]))
    out.append(("MaColor", [("MaColor%d" % (i + 1), rgb_text(MA[i % 6][2])) for i in range(12)]))
    out.append(("MaThick", [("MaThick%d" % (i + 1), 1) for i in range(12)]))
    jp = []
    for kind, word, name, params, lines in INDICATORS:
        band = kind == 13
        p, n_lines = len(params), len(lines)
        if labels:
            jp.append(("JipyoName_" + word, name))
            label_count = 0 if kind == 74 else 3 if kind == 31 else p
            for n in range(1, label_count + 1):
                if params[n - 1][0] is not None:
                    jp.append((group_key("ParamLabel_", word, p, n), params[n - 1][0]))
            for n in range(1, n_lines + 1):
                jp.append((group_key("LineLabel_", word, n_lines, n), lines[n - 1][0]))
        for n in range(1, p + 1):
            slot = band_slot(n) if band else n - 1
            key = "Param_%s%d" % (word, n) if band else group_key("Param_", word, p, n)
            jp.append((key, params[slot][1]))
        for n in range(1, n_lines + 1):
            slot = band_slot(n) if band else n - 1
            key = "LineColor_%s%d" % (word, n) if band else group_key("LineColor_", word,
                                                                      n_lines, n)
            jp.append((key, rgb_text(lines[slot][1])))
        for n in range(1, n_lines + 1):
            slot = band_slot(n) if band else n - 1
            key = "LineThick_%s%d" % (word, n) if band else group_key("LineThick_", word,
                                                                      n_lines, n)
            jp.append((key, lines[slot][2]))
        jp.append(("Show_" + word, SHOWN.index(kind) + 1 if kind in SHOWN else 0))
    jp.append(("Show_MOVINGAVARAGE", SHOWN.index(2) + 1))
    jp += [("Used_BOLLINGERBAND%d" % i, 1) for i in range(1, 5)]
    out.append(("JipyoProperty", jp))
    out.append(("EMAUsed", [("EMAUsed%d" % (i + 1), EMA[i][0]) for i in range(6)]))
    out.append(("EMAPeriod", [("EMAPeriod%d" % (i + 1), EMA[i][1]) for i in range(6)]))
    out.append(("EMAColor", [("EMAColor%d" % (i + 1), rgb_text(MA[i][2])) for i in range(6)]))
    out.append(("EMAThick", [("EMAThick%d" % (i + 1), 1) for i in range(6)]))
    return out


def render(secs):
    lines = []
    for name, keys in secs:
        lines.append("[%s]" % name)
        seen = set()
        for key, value in keys:
            if key in seen:
                continue
            seen.add(key)
            lines.append("%s=%s" % (key, value))
    return ("\r\n".join(lines) + "\r\n").encode("utf-8")


# ---- an independent reader of the shipped file ---------------------------------------------------

def parse(data):
    """{section: {key: value}}: keys only at the start of a line inside their section."""
    out, current = {}, None
    for line in data.decode("utf-8").split("\r\n"):
        if line.startswith("["):
            current = out.setdefault(line[1:line.index("]")] if "]" in line else line[1:], {})
        elif current is not None and "=" in line:
            key, value = line.split("=", 1)
            current.setdefault(key, value)
    return out


def read_indicators(data):
    """The 44 records: (kind, name, [param labels], [values], [(label, colour, width)])."""
    jp = parse(data).get("JipyoProperty", {})

    def colour(text):
        inner = text.replace(" ", "")[4:-1].split(",")
        return tuple(int(x) for x in inner)
    records = []
    for kind, word, name, params, lines in INDICATORS:
        p, n_lines = len(params), len(lines)
        band = kind == 13
        name = jp.get("JipyoName_" + word, "")
        label_count = 0 if kind == 74 else 3 if kind == 31 else p
        # A label without a key keeps the record's constructed one: a blank for slots 1 to 4,
        # empty for 5 and 6.
        unset = [" ", " ", " ", " ", "", ""]
        labels = [jp.get(group_key("ParamLabel_", word, p, n), unset[n - 1]) if n <= label_count
                  else unset[n - 1] for n in range(1, p + 1)]
        values = [0] * p
        for n in range(1, p + 1):
            slot = band_slot(n) if band else n - 1
            values[slot] = int(jp.get(group_key("Param_", word, p, n) if not band
                                      else "Param_%s%d" % (word, n), "0"))
        if kind == 37:
            values = [5, 2, 20]
        out_lines = [None] * n_lines
        for n in range(1, n_lines + 1):
            slot = band_slot(n) if band else n - 1
            ckey = "LineColor_%s%d" % (word, n) if band else group_key("LineColor_", word,
                                                                       n_lines, n)
            tkey = "LineThick_%s%d" % (word, n) if band else group_key("LineThick_", word,
                                                                       n_lines, n)
            label = jp.get(group_key("LineLabel_", word, n_lines, slot + 1), "")
            c = colour(jp[ckey]) if kind != 37 else (200, 200, 200)
            w = int(jp.get(tkey, "1")) if kind not in (21, 37) else 1
            out_lines[slot] = (label, c, w)
        if kind == 20:
            out_lines[0] = ("VR",) + out_lines[0][1:]
        records.append((kind, name, labels, values, out_lines))
    return records


def dump(records):
    rows = []
    for kind, name, labels, values, lines in records:
        rows.append("%d|%s|%s|%s|%s" % (
            kind, name, ",".join(labels), ",".join(str(v) for v in values),
            ";".join("%s:%s:%d" % (lab, rgb_text(c), w) for lab, c, w in lines)))
    return ("\n".join(rows) + "\n").encode("utf-8")


def outputs():
    dat = render(sections(True))
    return {DAT: dat,
            os.path.join(GOLDEN, "default_written.txt"): render(sections(False)),
            os.path.join(GOLDEN, "indicators_read.txt"): dump(read_indicators(dat))}


def main():
    check = "--check" in sys.argv[1:]
    differs = False
    for path, data in outputs().items():
        if check:
            with open(path, "rb") as f:
                if f.read() != data:
                    print("differs:", path)
                    differs = True
        else:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)
    return 1 if differs else 0


if __name__ == "__main__":
    sys.exit(main())
