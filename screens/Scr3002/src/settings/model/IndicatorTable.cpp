// The 44 technical indicators of the chart screen: kind, key word, display name, parameters and
// lines with their built-in labels and values.

#include "Scr3002/settings/ChartSettings.h"
#include "Scr3002/settings/ChartSettingsText.h"

namespace scr3002 {
namespace {

// Builds the table's colours through MakeRgb, so the channel order inside a COLORREF is settled in
// one place and the rows can be written as red, green, blue.
constexpr COLORREF R(int r, int g, int b) {
    return MakeRgb(r, g, b);
}
// A COLORREF colour fills just the low 24 bits, so this value with its top byte set cannot be
// mistaken for a real one. Code that meets it must look up the palette instead of drawing with it.
// The rows of kinds 70, 1, 71 and 73 carry it in all five slots.
constexpr COLORREF P = 0xFFFFFFFF;  // the palette's colour of that line

using L = std::array<std::string_view, 5>;
using V = std::array<int32_t, 5>;
using C = std::array<COLORREF, 5>;

// Fields are positional: kind, key word, display name, parameter count, parameter labels and
// values, line count, line labels and colours, then one more value array. Each array has five
// slots, so a count may not exceed five; slots left out are empty or zero. The counts are written
// out because neither a zero nor an empty label marks the end: kind 31 has four parameters, 26, 9,
// 52 and 0, and kind 74 has five parameters with no labels at all.
const std::array<IndicatorSpec, kIndicatorCount> kTable = {{
    {36, "CCI", "CCI", 1, L{"期間"}, V{14}, 1, L{"CCI"}, C{R(25, 180, 0)}, V{}},
    {41, "CO", "CO", 2, L{"A/D短期移動平均", "A/D長期移動平均"}, V{5, 10}, 1, L{"CO"},
     C{R(25, 180, 0)}, V{}},
    {38, "MFI", "MFI", 1, L{"期間"}, V{14}, 1, L{"MFI"}, C{R(25, 180, 0)}, V{}},
    {19, "OBV", "OBV", 0, L{}, V{}, 1, L{"OBV"}, C{R(25, 180, 0)}, V{}},
    {20, "VR", "VR", 1, L{"期間"}, V{20}, 1, L{"VR"}, C{R(25, 180, 0)}, V{}},
    {12, "IGYUKRATE", "乖離率", 2, L{"短期移動平均", "長期移動平均"}, V{20, 60}, 2,
     L{"短期率", "長期率"}, C{R(25, 180, 0), R(255, 132, 0)}, V{}},
    {11, "PSYCHOLOGYLINE", "サイコロジカルライン", 1, L{"期間"}, V{10}, 1,
     L{"サイコロジカルライン"}, C{R(25, 180, 0)}, V{}},
    {10, "ABRATIO", "強弱レシオ", 1, L{"期間"}, V{20}, 2, L{"A_Ratio", "B_Ratio"},
     C{R(255, 0, 18), R(45, 104, 255)}, V{}},
    {32, "ADX", "ADX", 2, L{"DMI移動平均", "ADX移動平均"}, V{14, 14}, 3, L{"+DI", "-DI", "ADX"},
     C{R(255, 0, 18), R(45, 104, 255), R(25, 180, 0)}, V{}},
    {52, "CV", "CV", 1, L{"期間"}, V{10}, 1, L{"CV"}, C{R(25, 180, 0)}, V{}},
    {28, "RSI", "RSI", 1, L{"期間"}, V{14}, 1, L{"RSI"}, C{R(25, 180, 0)}, V{}},
    {15, "STDEV", "STDEV", 1, L{"移動平均"}, V{20}, 1, L{"StDev"}, C{R(25, 180, 0)}, V{}},
    {30, "STOCHASTICFAST", "ストキャスティクFAST", 2, L{"Fast%K", "Fast%D"}, V{14, 5}, 2,
     L{"Fast%K", "Fast%D"}, C{R(255, 0, 18), R(25, 180, 0)}, V{}},
    {26, "STOCHASTICSLOW", "ストキャスティクSLOW", 3, L{"期間", "Slow%K", "Slow%D"}, V{14, 5, 3}, 2,
     L{"Slow%K", "Slow%D"}, C{R(255, 0, 18), R(25, 180, 0)}, V{}},
    {18, "SONAR", "SONAR", 3, L{"EMA期間", "Sonar期間", "Sonar移動平均"}, V{9, 9, 5}, 2,
     L{"Sonar", "Sonar移動平均"}, C{R(255, 0, 18), R(25, 180, 0)}, V{}},
    {34, "TRIX", "TRIX", 3, L{"短期移動平均", "長期移動平均", "Signal"}, V{12, 5, 9}, 1, L{"Trix"},
     C{R(25, 180, 0)}, V{}},
    {35, "WILLIAMS", "ウィリアムズ％R", 1, L{"期間"}, V{14}, 1, L{"ウィリアムズ％R"},
     C{R(25, 180, 0)}, V{}},
    {13, "BOLLINGERBAND", "ボリンジャーバンド", 4,
     L{"移動平均", "標準偏差１（σ）", "標準偏差２（σ）", "標準偏差３（σ）"}, V{20, 2, 1, 3}, 4,
     L{"中心線", "標準偏差１（σ）", "標準偏差２（σ）", "標準偏差３（σ）"},
     C{R(0, 147, 0), R(255, 104, 32), R(255, 255, 0), R(255, 0, 0)}, V{}},
    {50, "DEMARK", "DEMARK", 0, L{}, V{}, 2, L{"予想高値", "予想安値"},
     C{R(255, 0, 18), R(45, 104, 255)}, V{}},
    {29, "ENVELOPE", "エンベロープ", 2, L{"移動平均", "加減値"}, V{20, 2}, 2,
     L{"Env上限値", "Env下限値"}, C{R(255, 0, 18), R(45, 104, 255)}, V{}},
    {39, "ROC", "ROC", 1, L{}, V{12}, 1, L{"ROC"}, C{R(25, 180, 0)}, V{}},
    {24, "REVERSE", "REVERSE", 1, L{"期間"}, V{10}, 1, L{"REVERSE"}, C{R(25, 180, 0)}, V{}},
    {16, "VMAO", "VMAO", 2, L{"短期移動平均", "長期移動平均"}, V{5, 20}, 1, L{"VMAO"},
     C{R(25, 180, 0)}, V{}},
    {37, "MAWEAVE", "MAWEAVE", 3, L{"開始時間", "増加日", "MA個数"}, V{5, 2, 20}, 1,
     L{"網チャート"}, C{R(200, 200, 200)}, V{}},
    {31, "EQUALDIVIDED", "一目均衡表", 4,
     L{"基準、遅行、先行1期間", "転換先期間", "先行SPAN2", "線表示"}, V{26, 9, 52, 0}, 5,
     L{"基準線", "転換線", "遅行SPAN", "先行SPAN1", "先行SPAN2"},
     C{R(255, 132, 0), R(0, 135, 135), R(25, 180, 0), R(127, 127, 127), R(197, 197, 197)}, V{}},
    {40, "ADLINE", "A/Dライン", 0, L{}, V{}, 1, L{"A/Dライン"}, C{R(25, 180, 0)}, V{}},
    {47, "EOM", "EOM", 2, L{"期間", "SIGNAL"}, V{14, 10}, 2, L{"EOM", "SIGNAL"},
     C{R(25, 180, 0), R(0, 135, 135)}, V{}},
    {27, "DMI", "DMI", 1, L{"期間"}, V{14}, 2, L{"+DI", "-DI"}, C{R(255, 0, 18), R(45, 104, 255)},
     V{}},
    {33, "MACD", "MACD", 3, L{"短期移動平均", "長期移動平均", "Signal"}, V{12, 26, 9}, 3,
     L{"MACD", "Signal", "ゼロライン"}, C{R(255, 0, 18), R(25, 180, 0), R(25, 180, 0)}, V{}},
    {25, "MACDOSC", "MACD OSC", 3, L{"短期移動平均", "長期移動平均", "Signal"}, V{12, 26, 9}, 3,
     L{"上昇色", "下落色", "保合色"}, C{R(204, 0, 0), R(71, 111, 202), R(45, 146, 55)}, V{}},
    {14, "PARABOLICSAR", "SAR", 2, L{"AF最大値", "AF増加分"}, V{20, 2}, 1, L{"SAR"},
     C{R(25, 180, 0)}, V{2}},
    {17, "PIVOT", "ピボット・ポイント", 0, L{}, V{}, 5,
     L{"ピボット", "1次支持", "2次支持", "1次抵抗", "2次抵抗"},
     C{R(255, 0, 18), R(45, 104, 255), R(25, 180, 0), R(255, 132, 0), R(0, 135, 135)}, V{}},
    {70, "PRICEMOVINGAVG", "価格移動平均", 0, L{}, V{}, 0, L{}, C{P, P, P, P, P}, V{}},
    {1, "GENERALVOL", "出来高", 0, L{}, V{}, 0, L{}, C{P, P, P, P, P}, V{}},
    {71, "VOLUMEMOVINGAVG", "出来高移動平均", 0, L{}, V{}, 0, L{}, C{P, P, P, P, P}, V{}},
    {56, "NVI", "NVI", 1, L{"Signal"}, V{9}, 2, L{"NVI", "NVI Signal"},
     C{R(255, 0, 18), R(45, 104, 255)}, V{}},
    {57, "PVI", "PVI", 1, L{"Signal"}, V{9}, 2, L{"PVI", "PVI Signal"},
     C{R(255, 0, 18), R(45, 104, 255)}, V{}},
    {60, "VOLUMEROC", "VOLUMEROC", 2, L{"期間", "Signal"}, V{10, 9}, 2, L{"Volume ROC", "Signal"},
     C{R(255, 0, 18), R(45, 104, 255)}, V{}},
    {8, "FIBONACCI", "FIBONACCI", 2, L{"画面範囲", "全てのデータ"}, V{1, 0}, 4,
     L{"61.8%", "50%", "38.2%", "127.2%"},
     C{R(255, 255, 255), R(255, 255, 255), R(255, 255, 255), R(255, 255, 255)}, V{}},
    {72, "RCI", "RCI", 1, L{"期間"}, V{14}, 1, L{"RCI"}, C{R(25, 180, 0)}, V{}},
    {73, "EMA", "指数平滑移動平均", 0, L{}, V{}, 0, L{}, C{P, P, P, P, P}, V{}},
    {74, "AUTOTREND", "自動トレンドライン", 5, L{}, V{0, 30, 1, 0, 0}, 2, L{"支持線", "抵抗線"},
     C{R(0, 0, 255), R(255, 0, 0)}, V{}},
    {75, "HLBAND", "HLバンド", 1, L{"期間"}, V{20}, 3, L{"Hバンド", "Lバンド", "中間線"},
     C{R(255, 0, 0), R(0, 147, 0), R(0, 255, 255)}, V{2, 2, 2}},
    {21, "MEAMUL_INCLUDE", "価格帯別出来高", 1, L{"価格帯本数"}, V{5}, 2, L{"価格帯", "出来高"},
     C{R(45, 110, 35), R(255, 255, 255)}, V{}},
}};

}  // namespace

// Hands out the one table by reference, without a copy. It is constant and lives as long as the
// program, so callers may keep references and pointers to its rows.
const std::array<IndicatorSpec, kIndicatorCount>& IndicatorTable() {
    return kTable;
}

// Finds a row with a scan from the front, since the kind cannot serve as an index: kind 14 is the
// SAR row, which stands at index 30. The kinds must stay unique, because the scan stops at the
// first match and a second row of the same kind would never be found.
const IndicatorSpec* IndicatorOfKind(int32_t kind) {
    for (const IndicatorSpec& spec : kTable) {
        if (spec.kind == kind)
            return &spec;
    }
    // Some kinds have no row here, such as 0 and 2, which GetJipyoName treats as the price chart
    // and the moving averages. The caller has to test for null before it reads the row.
    return nullptr;
}

}  // namespace scr3002
