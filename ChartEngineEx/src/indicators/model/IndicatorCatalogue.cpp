// The indicator catalogue: one builder per kind fills an indicator cell from its source cells
// with the routines of CCalculater.
//
// Every builder follows the same steps: take the sources (given, or saved by the first build),
// check the source's array count, allocate the output arrays on the first build (one slot per
// slot of the source), fill every output slot with 2147483647, run the routine from the newest
// bar (the source's feed-blank count) over the source's slots (and lead-in where the kind reads
// one), and on the first build take over the source's time axis and indexes, the labels, title
// and scale of the kind, and save the sources for the recomputes of real time.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ChartEngineEx/calc/CCalculater.h"
#include "ChartEngineEx/records/CProperties.h"
#include "ChartEngineEx/series/CDataCell.h"
#include "ChartEngineEx/series/CTimeDataCell.h"
#include "TickSteppers.h"

namespace indicator_catalogue {

constexpr int32_t kNoValue = CDataCell::kNoValue;

// How a kind's series is scaled.
enum class Scale {
    kSource,          // the first source's multiplier and decimals
    kFixed,           // multiplier and decimals of the table
    kDefault,         // 1 and 0
    kSourceTwoDec,    // the first source's multiplier, 2 decimals
    kVolumeSource,    // the second (volume) source's multiplier and decimals
    kSourceTimes100,  // the first source's multiplier times 100, its decimals
    kSourceBy100,     // the first source's multiplier divided by 100, its decimals
};

// The source array counts a kind takes.
enum class Accepts {
    kAny,           // any count (other than four or three: the first array)
    kFour,          // OHLC
    kFourThree,     // HLC, HL and some C kinds
    kFourThreeOne,  // C kinds that take a one-array source
    kFourOne,       // the stochastics (one array serves as high, low and close)
    kAtLeastThree,  // Fibonacci reads the second and third arrays
};

struct Kind {
    int32_t kind;
    std::array<const char*, 7> labels;
    const char* title;
    int32_t lines;
    Scale scale;
    int32_t multiplier;
    int32_t decimals;
    bool unit;
    Accepts accepts;
    bool twoSources;
};

// clang-format off
const Kind kKinds[] = {
    {2,  {"MA"}, "", 1, Scale::kSource, 1, 0, true, Accepts::kAny, false},
    {8,  {"FABONACCI"}, "", 2, Scale::kSourceTwoDec, 1, 2, false, Accepts::kAtLeastThree, false},
    {10, {"Aレシオ", "Bレシオ"}, "強弱レシオ", 2, Scale::kFixed, 100, 2, false, Accepts::kFour, false},
    {11, {"サイコロジカルライン"}, "", 1, Scale::kDefault, 1, 0, false, Accepts::kAny, false},
    {12, {"短期率", "長期率"}, "乖離率", 2, Scale::kFixed, 100, 2, true, Accepts::kAny, false},
    {13, {"中心線", "標準偏差１", "標準偏差２", "標準偏差３"}, "ボリンジャーバンド", 7, Scale::kSource, 1, 0, true, Accepts::kFourThreeOne, false},
    {14, {"パラボリックSAR"}, "", 1, Scale::kSource, 1, 0, true, Accepts::kFourThree, false},
    {15, {"StDev"}, "StDev", 1, Scale::kSource, 1, 0, true, Accepts::kFourThreeOne, false},
    {16, {"VMAO"}, "", 1, Scale::kDefault, 1, 0, false, Accepts::kFourThreeOne, false},
    {17, {"ピボット", "1次支持", "2次支持", "1次抵抗", "2次抵抗"}, "ピボット・ポイント", 5, Scale::kSource, 1, 0, true, Accepts::kFourThree, false},
    {18, {"SONAR", "SONAR移動平均"}, "SONAR", 2, Scale::kFixed, 100, 2, false, Accepts::kFourThreeOne, false},
    {19, {"OBV"}, "", 1, Scale::kVolumeSource, 1, 0, true, Accepts::kFourThreeOne, true},
    {20, {"VR"}, "", 1, Scale::kDefault, 1, 0, false, Accepts::kFourThreeOne, true},
    {21, {"価格帯本数"}, "", 4, Scale::kSource, 1, 0, true, Accepts::kFourThreeOne, true},
    {24, {"REVERSE"}, "", 1, Scale::kDefault, 1, 0, false, Accepts::kFourThreeOne, false},
    {25, {"MACD OSC"}, "", 1, Scale::kSource, 1, 0, false, Accepts::kFourThreeOne, false},
    {26, {"Slow%K", "Slow%D"}, "ストキャスティクSLOW", 2, Scale::kDefault, 1, 0, false, Accepts::kFourOne, false},
    {27, {"+DI", "-DI"}, "DMI", 2, Scale::kFixed, 100, 2, false, Accepts::kFourThree, false},
    {28, {"RSI"}, "", 1, Scale::kDefault, 1, 0, false, Accepts::kFourThreeOne, false},
    {29, {"Env上限値", "Env下限値"}, "エンベロープ", 2, Scale::kSource, 1, 0, true, Accepts::kFourThreeOne, false},
    {30, {"Fast%K", "Fast%D"}, "ストキャスティクFAST", 2, Scale::kDefault, 1, 0, false, Accepts::kFourOne, false},
    {31, {"基準線", "転換線", "遅行SPAN", "先行SPAN1", "先行SPAN2"}, "一目均衡表", 5, Scale::kSource, 1, 0, true, Accepts::kFourThreeOne, false},
    {32, {"+DI", "-DI", "ADX"}, "ADX", 3, Scale::kFixed, 100, 2, false, Accepts::kFourThree, false},
    {33, {"MACD", "Signal"}, "", 2, Scale::kSource, 1, 0, true, Accepts::kFourThreeOne, false},
    {34, {"Trix", "Trix Signal"}, "Trix", 2, Scale::kFixed, 100, 2, false, Accepts::kFourThreeOne, false},
    {35, {"ウィリアムズ％R"}, "", 1, Scale::kDefault, 1, 0, false, Accepts::kFourThree, false},
    {36, {"CCI"}, "", 1, Scale::kFixed, 100, 2, false, Accepts::kFourThree, false},
    {37, {"MA-WEAVE"}, "", 2, Scale::kSource, 1, 0, true, Accepts::kAny, false},
    {38, {"MFI"}, "", 1, Scale::kFixed, 100, 2, false, Accepts::kFourThree, true},
    {39, {"ROC", "Signal"}, "ROC", 2, Scale::kFixed, 100, 2, false, Accepts::kFourThreeOne, false},
    {40, {"A/Dライン"}, "", 1, Scale::kVolumeSource, 1, 0, false, Accepts::kFourThree, true},
    {41, {"CO"}, "", 1, Scale::kVolumeSource, 1, 0, false, Accepts::kFourThree, true},
    {42, {"相対心理指數"}, "", 1, Scale::kFixed, 100, 2, false, Accepts::kFourThreeOne, false},
    {43, {"BinaryWave"}, "", 1, Scale::kDefault, 1, 0, false, Accepts::kFourThree, false},
    {44, {"Band %B"}, "", 1, Scale::kFixed, 100, 2, false, Accepts::kFourThreeOne, false},
    {45, {"NCO"}, "", 1, Scale::kSource, 1, 0, false, Accepts::kFourThreeOne, false},
    {46, {"Band Width"}, "", 1, Scale::kFixed, 100, 2, false, Accepts::kFourThreeOne, false},
    {47, {"EOM", "EOM Signal"}, "", 2, Scale::kFixed, 1000, 2, false, Accepts::kFourThree, true},
    {48, {"Weighted Close"}, "", 1, Scale::kSource, 1, 0, false, Accepts::kFourThree, false},
    {49, {"Williams Acc/Dist"}, "", 1, Scale::kSource, 1, 0, false, Accepts::kFourThree, false},
    {50, {"予想高値", "予想安値"}, "DEMARK", 2, Scale::kSource, 1, 0, false, Accepts::kFour, false},
    {51, {"ATR"}, "", 1, Scale::kSourceTimes100, 1, 0, false, Accepts::kFourThree, false},
    {52, {"CV"}, "", 1, Scale::kFixed, 100, 2, false, Accepts::kFourThree, false},
    {53, {"DPO"}, "", 1, Scale::kSource, 1, 0, false, Accepts::kFourThree, false},
    {54, {"Mass Index"}, "", 1, Scale::kFixed, 100, 2, false, Accepts::kFourThree, false},
    {55, {"Momentum"}, "", 1, Scale::kFixed, 100, 2, false, Accepts::kFourThree, false},
    {56, {"NVI", "NVI Signal"}, "", 2, Scale::kFixed, 100, 2, false, Accepts::kFourThreeOne, true},
    {57, {"PVI", "PVI Signal"}, "", 2, Scale::kFixed, 100, 2, false, Accepts::kFourThreeOne, true},
    {58, {"上限線", "下限線", "基準線"}, "Price Channel", 3, Scale::kSource, 1, 0, false, Accepts::kFourThree, false},
    {59, {"Price OSC"}, "", 1, Scale::kFixed, 100, 2, false, Accepts::kFourThree, false},
    {60, {"Volume ROC", "Signal"}, "", 2, Scale::kFixed, 100, 2, false, Accepts::kAny, true},
    {61, {"Volume OSC", "Signal"}, "", 2, Scale::kFixed, 100, 2, false, Accepts::kAny, true},
    {62, {"R-squared"}, "", 1, Scale::kFixed, 100, 2, false, Accepts::kFourThree, false},
    {63, {"Standard Error"}, "", 1, Scale::kFixed, 100, 0, false, Accepts::kFourThree, false},
    {64, {"LRI"}, "", 1, Scale::kSource, 1, 0, false, Accepts::kFourThree, false},
    {65, {"LRS"}, "", 1, Scale::kSource, 1, 0, false, Accepts::kFourThree, false},
    {66, {"Swing Index"}, "", 1, Scale::kFixed, 100, 2, false, Accepts::kFour, false},
    {67, {"TSF"}, "", 1, Scale::kSource, 1, 0, false, Accepts::kFourThree, false},
    {68, {"VHF"}, "", 1, Scale::kFixed, 100, 2, false, Accepts::kFourThree, false},
    {69, {"Sigma"}, "", 1, Scale::kFixed, 100, 2, false, Accepts::kAny, false},
    {72, {"RCI"}, "", 1, Scale::kSourceBy100, 1, 0, false, Accepts::kFourThreeOne, false},
    {74, {"自動トレンドライン"}, "", 2, Scale::kSource, 1, 0, false, Accepts::kFourThree, false},
    {75, {"Hバンド", "Lバンド", "中間線"}, "HLバンド", 3, Scale::kSource, 1, 0, true, Accepts::kFourThree, false},
};
// clang-format on

const Kind* FindKind(int32_t kind) {
    for (const auto& k : kKinds) {
        if (k.kind == kind) {
            return &k;
        }
    }
    return nullptr;
}

bool Accepted(Accepts accepts, int32_t arrays) {
    switch (accepts) {
        case Accepts::kAny:
            return arrays >= 1;
        case Accepts::kFour:
            return arrays == 4;
        case Accepts::kFourThree:
            return arrays == 4 || arrays == 3;
        case Accepts::kFourThreeOne:
            return arrays == 4 || arrays == 3 || arrays == 1;
        case Accepts::kFourOne:
            return arrays == 4 || arrays == 1;
        case Accepts::kAtLeastThree:
            return arrays >= 3;
    }
    return false;
}

// Real time: the bars before the newest a kind's newest value reads, for the kinds whose
// values depend only on such a window of their run (sums, extremes and statistics over windows
// of the parameters' lengths, the previous bar; sums of whole numbers in doubles are exact and
// so the same whatever bars went before); 0 for a kind that reads its whole history (recursive
// averages, running totals, the whole range).
// The parameters as the routines compute with them. A parameter comes from a settings file and
// may hold any int32; the routines add and multiply periods (a period plus a lag plus a signal
// period and the bar count, a first period plus a step per average) in int32. Held within a
// million either way, a parameter still means what it says (no chart holds a million bars), and
// the sums stay far inside int32. The counts that size arrays are held tighter: a weave of more
// than kMaxAverages averages or more than CCalculater::kMaxPriceBands price bands could not be
// told apart on a pane, and each costs a slot array (2^31 of them asked for tens of gigabytes).
constexpr int32_t kParamLimit = 1000000;
constexpr int32_t kMaxAverages = 256;

std::array<int32_t, 4> Params(const DJIPYOPARAM& param) {
    std::array<int32_t, 4> p{};
    for (size_t i = 0; i < p.size(); ++i) {
        p[i] = std::clamp(param.m_nValue[i], -kParamLimit, kParamLimit);
    }
    return p;
}

int32_t TickWindow(int32_t kind, const std::array<int32_t, 4>& p) {
    // clang-format off
    constexpr int32_t kWindowKinds[] = {10, 11, 12, 13, 15, 16, 17, 20, 24, 26, 28, 29, 30, 31,
                                        35, 36, 39, 44, 45, 46, 47, 48, 50, 52, 53, 55, 58, 59,
                                        60, 61, 66, 68, 69, 72, 75};
    // clang-format on
    // Parameters beyond 1000 bars (or codes) keep the full recompute.
    constexpr int32_t kLongest = 1000;
    const auto bars = [](int32_t v) { return std::max(v, 0); };
    if (kind == 2) {
        // The simple and triangular averages; the exponential and geometric ones carry on from
        // the whole history and the weighted one scales by the whole range.
        return p[2] == 2001 || p[2] == 2002 || p[2] == 2003 || p[0] > kLongest ? 0
                                                                               : 2 * bars(p[0]) + 8;
    }
    if (kind == CDataCell::kMaWeave) {
        // The longest of the simple averages p1, p1 + p2, ... (p3 of them).
        const int64_t longest = int64_t{bars(p[0])} + int64_t{bars(p[2] - 1)} * bars(p[1]);
        return longest > kLongest || p[2] > 64 ? 0 : static_cast<int32_t>(longest) + 8;
    }
    if (std::find(std::begin(kWindowKinds), std::end(kWindowKinds), kind) ==
            std::end(kWindowKinds) ||
        *std::max_element(p.begin(), p.end()) > kLongest) {
        return 0;
    }
    return 2 * (bars(p[0]) + bars(p[1]) + bars(p[2]) + bars(p[3])) + 8;
}

// Real time: the slots behind the newest bars whose values a window kind writes from newer
// bars (values drawn behind the bar they belong to), which a tick rewrites with the newest bars.
int32_t TickZone(int32_t kind, const std::array<int32_t, 4>& p) {
    switch (kind) {
        case CDataCell::kIchimoku:  // the lagging span: the close drawn p1 - 1 bars back
            return std::max(p[0], 0) + 1;
        case 53:  // the detrended oscillator: the average of the window half a period newer
            return std::max(p[0], 0) / 2 + 3;
        default:
            return 0;
    }
}

// The regression kinds: their routines keep the window's sums of the abscissa, the values and
// their products running in double precision; a tick sums the newest window afresh, which
// gives the same doubles only while every sum is a whole number below 2^53.
bool RegressionSums(int32_t kind) {
    return kind == 62 || kind == 63 || kind == 64 || kind == 65 || kind == 67;
}

// The window kinds whose routine writes nothing over a run of fewer bars than a few more than
// its window (the relative strength index needs two more), and then several slots at once.
bool ShortRunsWriteLate(int32_t kind) {
    return kind == 28;
}

// The kinds whose windows keep running sums of squares in double precision: the sums are exact,
// and so the same whatever bars went before, only while a window's sum of squares stays below
// 2^53.
bool SquareSums(int32_t kind) {
    return kind == 13 || kind == 15 || kind == 44 || kind == 46 || kind == 69;
}

}  // namespace indicator_catalogue

// The builders, with access to the cell's arrays.
struct IndicatorBuilder {
    using Kind = indicator_catalogue::Kind;
    static constexpr int32_t kNoValue = CDataCell::kNoValue;

    IndicatorBuilder(CDataCell& target, const Kind& kind) : cell(target), info(kind) {}

    CDataCell& cell;
    const Kind& info;
    CDataCell* src = nullptr;
    CDataCell* src2 = nullptr;
    bool first = false;
    // On a recompute, the slots Prepare clears (-1: all): the real time of volume by price
    // clears only the slots its bands or the arrays' moves may have touched.
    int32_t clearSlots = -1;
    int32_t count = 0;
    int32_t leadIn = 0;
    int32_t start = 0;
    std::array<int32_t, 4> p{};
    CCalculater calc;

    int32_t Arrays(const CDataCell* c) const { return c->m_nDataArrayCnt; }
    int32_t* Array(CDataCell* c, int32_t index) const {
        return index >= 0 && index < CDataCell::kMaxArrays ? c->GetData()[index] : nullptr;
    }
    // Index of the close of the first source: fourth of four, third of three, else the first.
    int32_t CloseIndex() const {
        const int32_t n = Arrays(src);
        return n == 4 ? 3 : n == 3 ? 2 : 0;
    }
    int32_t* Close() const { return Array(src, CloseIndex()); }
    // High, low and close: the last three of four arrays, the three of three, or the one
    // array for all three.
    int32_t* High() const { return Array(src, Arrays(src) == 4 ? 1 : 0); }
    int32_t* Low() const { return Array(src, Arrays(src) == 4 ? 2 : Arrays(src) == 3 ? 1 : 0); }
    int32_t* Open() const { return Array(src, 0); }
    // The volume: the first array of the second source (the third of a three-array source).
    int32_t* Volume() const { return Array(src2, Arrays(src2) == 3 ? 2 : 0); }
    // Slots an array holds beyond the source's slot count (its lead-in room).
    int32_t Room(const CDataCell* c, int32_t index) const {
        return std::max(c->GetArrayLength(index) - count, 0);
    }
    int32_t* Out(int32_t line) { return cell.m_pData[static_cast<size_t>(line)]; }

    // Outputs: on the first build `lines` arrays of `slots` slots; on every call every slot
    // holds no value.
    void Prepare(int32_t lines, int32_t slots) {
        for (int32_t a = 0; a < lines && a < CDataCell::kMaxArrays; ++a) {
            auto& array = cell.m_Data[static_cast<size_t>(a)];
            if (first || static_cast<int32_t>(array.size()) < slots) {
                array.assign(static_cast<size_t>(slots), kNoValue);
            } else if (clearSlots >= 0 && clearSlots < static_cast<int32_t>(array.size())) {
                std::fill_n(array.begin(), clearSlots, kNoValue);
            } else {
                std::fill(array.begin(), array.end(), kNoValue);
            }
        }
        cell.RefreshPointers();
    }

    void Finish() {
        if (!first) {
            return;
        }
        cell.m_nFrontIndex = src->m_nFrontIndex;
        cell.m_nBackIndex = src->m_nBackIndex;
        cell.m_nTimeDataIndex = src->m_nTimeDataIndex;
        cell.m_pTimeDataCell = src->m_pTimeDataCell;
        cell.m_pCalculater = src->m_pCalculater;
        if (cell.m_pPropSavePlace == nullptr) {
            cell.m_pPropSavePlace = src->m_pPropSavePlace;
        }
        cell.m_lNoValue = kNoValue;
        cell.m_bUseNoValue = 1;
        cell.m_nDataArrayCnt = info.lines;
        cell.m_nDataKind = info.kind;
        for (size_t a = 0; a < info.labels.size(); ++a) {
            if (info.labels[a] != nullptr && cell.m_nDataKind != 2) {
                cell.m_strLabel[a] = info.labels[a];
            }
        }
        cell.m_strTitle = info.title;
        using indicator_catalogue::Scale;
        switch (info.scale) {
            case Scale::kSource:
                if (info.kind != 2) {  // the moving average sets its scale on every call
                    cell.SetScale(src->m_nMultiplier, src->m_nDecimal);
                }
                break;
            case Scale::kFixed:
                cell.SetScale(info.multiplier, info.decimals);
                break;
            case Scale::kDefault:
                cell.SetScale(1, 0);
                break;
            case Scale::kSourceTwoDec:
                cell.SetScale(src->m_nMultiplier, 2);
                break;
            case Scale::kVolumeSource:
                cell.SetScale(src2->m_nMultiplier, src2->m_nDecimal);
                cell.m_strUnit = src2->m_strUnit;
                break;
            case Scale::kSourceTimes100:
                cell.SetScale(src->m_nMultiplier * 100, src->m_nDecimal);
                break;
            case Scale::kSourceBy100:
                cell.SetScale(src->m_nMultiplier / 100, src->m_nDecimal);
                break;
        }
        if (info.unit && info.scale != Scale::kVolumeSource) {
            cell.m_strUnit = src->m_strUnit;
        }
        if (info.kind == CDataCell::kRci) {
            cell.m_Param.m_nFixMax *= cell.m_nMultiplier;
            cell.m_Param.m_nFixMin *= cell.m_nMultiplier;
        }
    }

    // A signal line: the simple average of a computed line, over its computed values only.
    void Signal(int32_t line, int32_t signalLine, int32_t period) {
        calc.MovingAverage(Out(line), count, Out(signalLine), period, start, 0);
    }

    bool Build();

    // The automatic trend lines' window: the second parameter, or a preset by the third.
    int32_t TrendWindow() const {
        if (p[0] == 1) {
            return p[2] == 0 ? 3 : p[2] == 2 ? 60 : p[2] == 3 ? 120 : 10;
        }
        return p[1];
    }

    // Real time (see AddJipyoRealData): the newest bars of `target` from a copy of the newest
    // bars of its sources; false when the kind or the change needs the whole history.
    static bool ContinueNewest(CDataCell& target);
    // Saves what a build saw for the next ContinueNewest.
    static void MarkBuilt(CDataCell& target, int32_t start);
    // The stepper of a recursive kind over the target's sources (null: none, or lead-in).
    static std::unique_ptr<tick_steppers::Stepper> StepperOf(CDataCell& target);
    // Steps over the run of the bar before the newest, checking every value against the build,
    // and saves the state after that bar; false when a value differs.
    static bool Replay(CDataCell& target, tick_steppers::Stepper& stepper, int32_t start);
    // A tick of a recursive kind: the bars opened since the last call and the newest bar
    // stepped from the saved state.
    static bool StepNewest(CDataCell& target, int32_t start, int32_t opened);
    // The newest `slots` slots of every array of `from`, without lead-in.
    static void CopyNewest(const CDataCell& from, CDataCell& to, int32_t slots);
    // A tick of a window kind: the newest bars (and the zone behind them) built over a copy of
    // the newest bars of the sources.
    static bool CopyNewest(CDataCell& target, int32_t window, int32_t zone, int32_t start,
                           int32_t opened);
};

bool IndicatorBuilder::Build() {
    const int32_t k = info.kind;
    int32_t unused = 0;
    switch (k) {
        case 2: {  // moving average: by P2 the field of a four-array source, by P3 the type
            int32_t index = CloseIndex();
            int32_t lead = leadIn;
            if (Arrays(src) == 4 && p[1] >= 1000 && p[1] <= 1002) {
                index = p[1] - 1000;
                lead = 0;
            }
            const int32_t* source = Array(src, index);
            lead = std::min(lead, Room(src, index));
            Prepare(1, count);
            char label[32];
            std::snprintf(label, sizeof label, "%d MA", p[0]);
            cell.m_strLabel[0] = label;
            // The weighted average makes its series finer than its source: it starts from the
            // source's multiplier on every call, so a recompute never raises it twice.
            cell.SetScale(src->m_nMultiplier, src->m_nDecimal);
            const int32_t sourceMax = src->m_lMax[static_cast<size_t>(index)];
            switch (p[2]) {
                case 2001:
                    calc.GetEMA4VQ(source, count, Out(0), p[0], start, lead, 0, unused, 2.0);
                    break;
                case 2002:
                    calc.GetWeightedMA4VQ(source, count, Out(0), p[0], start, lead, sourceMax,
                                          cell.m_nMultiplier);
                    break;
                case 2003:
                    calc.GetGeometricMA4VQ(source, count, Out(0), p[0], start, lead, 0, unused);
                    break;
                case 2004:
                    calc.GetTriangularMA4VQ(source, count, Out(0), p[0], start, lead, sourceMax,
                                            unused);
                    break;
                default:
                    calc.MovingAverage4VQ(source, count, Out(0), p[0], start, lead, 0, unused);
                    break;
            }
            return true;
        }
        case 8: {  // Fibonacci: plain copies of the source's highs and lows
            for (int32_t a = 0; a < 2; ++a) {
                const auto& from = src->m_Data[static_cast<size_t>(a + 1)];
                cell.m_Data[static_cast<size_t>(a)] = from;
            }
            cell.RefreshPointers();
            return true;
        }
        case 10:
            Prepare(2, count);
            calc.GetABRatio(Open(), High(), Low(), Close(), count, p[0], start, Out(0), Out(1));
            return true;
        case 11:
            Prepare(1, count);
            calc.Psychological_Line_Chart(Close(), count, leadIn, p[0], start, Out(0));
            return true;
        case 12: {
            Prepare(2, count);
            for (int32_t line = 0; line < 2; ++line) {
                std::vector<int32_t> average(static_cast<size_t>(count), kNoValue);
                calc.MovingAverage(Close(), count, average.data(), p[static_cast<size_t>(line)],
                                   start, leadIn);
                calc.GetIgyukRate(Close(), average.data(), count, start, Out(line));
            }
            return true;
        }
        case 13: {
            Prepare(7, count);
            const double widths[3] = {static_cast<double>(p[1]), static_cast<double>(p[2]),
                                      static_cast<double>(p[3])};
            calc.GetBollingerBand4VQ(Close(), count, leadIn, p[0], widths, start, Out(0), Out(1),
                                     Out(2), Out(3), Out(4), Out(5), Out(6));
            return true;
        }
        case 14:
            Prepare(1, count);
            calc.GetParabolic4VQ(Close(), High(), Low(), count, p[0], p[1], start, Out(0));
            cell.m_bDotFlag = 1;  // the stop-and-reverse points draw as dots, never joined
            return true;
        case 15:
            Prepare(1, count);
            calc.GetStDev4VQ(Close(), count, leadIn, p[0], start, Out(0));
            return true;
        case 16:
            Prepare(1, count);
            calc.GetMAO(Close(), count, leadIn, p[0], p[1], start, Out(0), nullptr, nullptr);
            return true;
        case 17:
            Prepare(5, count);
            calc.GetPivot(Close(), High(), Low(), count, start, Out(0), Out(1), Out(2), Out(3),
                          Out(4), src->GetMainKeyValue());
            return true;
        case 18:
            Prepare(2, count);
            calc.GetSonar4VQ(Close(), count, leadIn, p[0], p[1], p[2], start, Out(0), Out(1));
            return true;
        case 19:
            Prepare(1, count);
            calc.GetOBV(Close(), Volume(), count, start, Out(0));
            return true;
        case 20: {
            // The larger lead-in of both sources, as far as both arrays hold it.
            const int32_t volumeIndex = Arrays(src2) == 3 ? 2 : 0;
            const int32_t lead = std::min({std::max(src->m_nLeadIn, src2->m_nLeadIn),
                                           Room(src, CloseIndex()), Room(src2, volumeIndex)});
            Prepare(1, count);
            calc.GetVR(Close(), Volume(), count, lead, p[0], start, Out(0));
            return true;
        }
        case 21: {
            const int32_t bands = std::min(p[0], CCalculater::kMaxPriceBands);
            Prepare(4, std::max(count, bands));
            int32_t from = start;
            int32_t n = count - start;
            const CProperties* props =
                cell.m_pPropSavePlace != nullptr ? cell.m_pPropSavePlace : src->m_pPropSavePlace;
            if (props != nullptr && props->m_pMainTimeData != nullptr) {
                // The shown bars are counted from the oldest on the time axis and the arrays
                // hold the newest first: the newest shown bar is this many slots in.
                const CTimeDataCell& axis = *props->m_pMainTimeData;
                n = axis.GetDispCnt();
                from = axis.GetDataCnt() - axis.GetDispStart() - n;
                if (from < start) {  // a range inside the feed blanks starts at the newest bar
                    n -= start - from;
                    from = start;
                }
                n = std::min(n, count - from);
            }
            if (n > 0 && bands >= 1) {
                calc.GetMaemul(Close() + from, Volume() + from, n, bands, 0, Out(0), Out(1), Out(2),
                               Out(3));
            }
            return true;
        }
        case 24:
            Prepare(1, count);
            calc.GetReverse(Close(), count, leadIn, p[0], start, Out(0));
            return true;
        case 25: {
            Prepare(1, count);
            std::vector<int32_t> macd(static_cast<size_t>(count), kNoValue);
            std::vector<int32_t> signal(static_cast<size_t>(count), kNoValue);
            calc.GetMACD(Close(), count, leadIn, p[2], p[0], p[1], start, macd.data(),
                         signal.data());
            calc.GetMAO2(macd.data(), signal.data(), count, start, Out(0));
            cell.m_bOscFlag = 1;  // stems from the zero level
            return true;
        }
        case 26:
            Prepare(2, count);
            calc.StochasticSlow(High(), Low(), Close(), count, p[0], p[1], start, Out(0));
            Signal(0, 1, p[2]);
            return true;
        case 27:
            Prepare(2, count);
            calc.GetDMI4VQ(High(), Close(), Low(), count, p[0], start, Out(0), Out(1));
            return true;
        case 28:
            Prepare(1, count);
            calc.GetRSI(Close(), count, leadIn, p[0], start, Out(0));
            return true;
        case 29: {
            Prepare(2, count);
            std::vector<int32_t> average(static_cast<size_t>(count), kNoValue);
            calc.MovingAverage(Close(), count, average.data(), p[0], start, leadIn);
            calc.GetEnvelope(average.data(), count, p[1], start, Out(0), Out(1));
            return true;
        }
        case 30:
            Prepare(2, count);
            calc.StochasticFast(High(), Low(), Close(), count, p[0], start, Out(0));
            Signal(0, 1, p[1]);
            return true;
        case 31: {
            Prepare(5, count);
            const int32_t ahead = std::max(p[0], 0);
            cell.m_SpanAhead1.assign(static_cast<size_t>(ahead), kNoValue);
            cell.m_SpanAhead2.assign(static_cast<size_t>(ahead), kNoValue);
            if (ahead < 1) {
                return true;
            }
            if (Arrays(src) == 1) {
                calc.GetEqualDividedChart(Close(), count, leadIn, p[0], p[1], p[2], start, Out(0),
                                          Out(1), Out(2), Out(3), Out(4), cell.m_SpanAhead1.data(),
                                          cell.m_SpanAhead2.data());
            } else {
                calc.GetEqualDividedChart4VQ(High(), Low(), Close(), count, 0, p[0], p[1], p[2],
                                             start, Out(0), Out(1), Out(2), Out(3), Out(4),
                                             cell.m_SpanAhead1.data(), cell.m_SpanAhead2.data());
            }
            return true;
        }
        case 32:
            Prepare(3, count);
            calc.GetADX4VQ(High(), Close(), Low(), count, p[0], p[1], start, Out(0), Out(1),
                           Out(2));
            return true;
        case 33:
            Prepare(2, count);
            calc.GetMACD(Close(), count, leadIn, p[2], p[0], p[1], start, Out(0), Out(1));
            return true;
        case 34:
            Prepare(2, count);
            calc.GetTRIX(Close(), count, leadIn, start, p[0], p[1], p[2], Out(0), Out(1));
            return true;
        case 35:
            Prepare(1, count);
            calc.GetWilliams(High(), Close(), Low(), start, p[0], count, Out(0));
            return true;
        case 36:
            Prepare(1, count);
            calc.GetCCI(High(), Low(), Close(), count, start, p[0], Out(0));
            return true;
        case 37: {
            Prepare(2, count);
            const int32_t averages = std::clamp(p[2], 0, indicator_catalogue::kMaxAverages);
            cell.m_Weave.assign(static_cast<size_t>(averages), SlotArray());
            cell.m_ppWeave.assign(static_cast<size_t>(averages), nullptr);
            const int32_t sourceMax = src->m_lMax[static_cast<size_t>(CloseIndex())];
            for (int32_t i = 0; i < averages; ++i) {
                auto& array = cell.m_Weave[static_cast<size_t>(i)];
                array.assign(static_cast<size_t>(count), kNoValue);
                calc.MovingAverage4VQ(Close(), count, array.data(), p[0] + i * p[1], start, leadIn,
                                      sourceMax, unused);
                cell.m_ppWeave[static_cast<size_t>(i)] = array.data();
            }
            cell.m_nWeaveCnt = averages;
            if (averages > 0) {
                std::copy_n(cell.m_ppWeave.front(), count, Out(0));
                std::copy_n(cell.m_ppWeave.back(), count, Out(1));
            }
            return true;
        }
        case 38:
            Prepare(1, count);
            calc.GetMFI(High(), Low(), Close(), Volume(), count, p[0], start, Out(0));
            return true;
        case 39:
            Prepare(2, count);
            calc.GetROC(Close(), count, leadIn, p[0], start, Out(0));
            Signal(0, 1, p[1]);
            return true;
        case 40:
            Prepare(1, count);
            calc.GetAccumDistLine(High(), Low(), Close(), Volume(), count, start, Out(0));
            return true;
        case 41:
            Prepare(1, count);
            calc.GetCO(High(), Low(), Close(), Volume(), count, p[0], p[1], start, Out(0));
            return true;
        case 42:
            Prepare(1, count);
            calc.GetOpppsychology(Close(), leadIn, start, count, p[0], Out(0));
            return true;
        case 43:
            Prepare(1, count);
            calc.GetBinaryWave(High(), Low(), Close(), count, leadIn, start, p[0], p[1], p[2], p[3],
                               Out(0));
            return true;
        case 44:
            Prepare(1, count);
            calc.GetBandB(Close(), count, p[0], p[1], leadIn, start, Out(0));
            return true;
        case 45:
            Prepare(1, count);
            calc.GetNCO(Close(), p[0], count, leadIn, start, Out(0));
            return true;
        case 46:
            Prepare(1, count);
            calc.GetBandWidth(Close(), count, p[0], p[1], leadIn, start, Out(0));
            return true;
        case 47:
            Prepare(2, count);
            calc.GetEOM(High(), Low(), Volume(), count, start, Out(0));
            Signal(0, 1, p[0]);
            return true;
        case 48:
            Prepare(1, count);
            calc.GetWeightedClose(High(), Low(), Close(), count, leadIn, start, Out(0));
            return true;
        case 49:
            Prepare(1, count);
            calc.GetWilliamsAD(High(), Low(), Close(), count, start, Out(0));
            return true;
        case 50:
            Prepare(2, count);
            calc.GetDMARK(Open(), High(), Low(), Close(), count, start, Out(0), Out(1),
                          src->GetMainKeyValue());
            return true;
        case 51:
            Prepare(1, count);
            calc.GetATR(High(), Low(), Close(), count, start, p[0], Out(0));
            return true;
        case 52:
            Prepare(1, count);
            calc.GetCV(High(), Low(), count, start, p[0], p[1], Out(0));
            return true;
        case 53:
            Prepare(1, count);
            calc.GetDPO(Close(), count, leadIn, start, p[0], Out(0));
            return true;
        case 54:
            Prepare(1, count);
            calc.GetMassIndex(High(), Low(), count, start, p[0], p[1], Out(0));
            return true;
        case 55:
            Prepare(1, count);
            calc.GetMomentum(Close(), count, leadIn, p[0], start, Out(0));
            return true;
        case 56:
        case 57:
            Prepare(2, count);
            if (k == 56) {
                calc.GetNVI(Close(), Volume(), count, leadIn, start, Out(0));
            } else {
                calc.GetPVI(Close(), Volume(), count, leadIn, start, Out(0));
            }
            Signal(0, 1, p[0]);
            return true;
        case 58:
            Prepare(3, count);
            calc.GetPriceChannel(High(), Low(), Close(), count, start, p[0], Out(0), Out(1),
                                 Out(2));
            return true;
        case 59:
            Prepare(1, count);
            calc.GetPriceOSC(Close(), count, leadIn, start, p[0], p[1], Out(0));
            return true;
        case 60:
        case 61: {
            // The volume cell read with the first source's slots and as much of its lead-in
            // as the volume array holds.
            const int32_t lead = std::min(leadIn, Room(src2, 0));
            const int32_t* volume = Array(src2, 0);
            Prepare(2, count);
            if (k == 60) {
                calc.GetVolumeROC(volume, count, lead, start, p[0], Out(0));
                Signal(0, 1, p[1]);
            } else {
                calc.GetVolumeOSC(volume, count, lead, start, p[0], p[1], Out(0));
                Signal(0, 1, p[2]);
            }
            return true;
        }
        case 62:
            Prepare(1, count);
            calc.GetRsquared(Close(), count, leadIn, start, p[0], Out(0));
            return true;
        case 63:
            Prepare(1, count);
            calc.GetStandardError(Close(), count, leadIn, start, p[0], Out(0));
            return true;
        case 64:
            Prepare(1, count);
            calc.GetLRI(Close(), count, leadIn, start, p[0], Out(0));
            return true;
        case 65:
            Prepare(1, count);
            calc.GetLRS(Close(), count, leadIn, start, p[0], Out(0));
            return true;
        case 66:
            Prepare(1, count);
            calc.GetSwingIndex(Open(), High(), Low(), Close(), count, start, Out(0));
            return true;
        case 67:
            Prepare(1, count);
            calc.GetTSF(Close(), count, leadIn, start, p[0], Out(0));
            return true;
        case 68:
            Prepare(1, count);
            calc.GetVHF(Close(), count, leadIn, start, p[0], Out(0));
            return true;
        case 69:
            Prepare(1, count);
            calc.GetSigma(Close(), count, leadIn, p[0], start, Out(0));
            return true;
        case 72:
            Prepare(1, count);
            calc.GetRCI(Close(), count, leadIn, p[0], start, Out(0), src->m_nMultiplier);
            return true;
        case 74:
            Prepare(2, count);
            calc.GetAutoTrend(High(), Low(), Close(), TrendWindow(), count, start, Out(0), Out(1));
            return true;
        case 75:
            Prepare(3, count);
            calc.GetHLBand(High(), Low(), count, p[0], start, Out(0), Out(1), Out(2));
            return true;
        default:
            return false;
    }
}

int32_t CDataCell::MakeJipyo(int32_t kind, int32_t srcKey1, CDataCell* src1, int32_t srcKey2,
                             CDataCell* src2) {
    int32_t built = 0;
    m_TickMark.valid = false;
    const indicator_catalogue::Kind* info = indicator_catalogue::FindKind(kind);
    const bool recompute = srcKey1 == -1 && src1 == nullptr;
    CDataCell* first = recompute ? m_pSrcCell1 : src1;
    CDataCell* second = recompute ? m_pSrcCell2 : src2;
    const bool sourcesReady = info != nullptr && first != nullptr &&
                              (!info->twoSources || second != nullptr) &&
                              (!recompute || m_nDataKind == kind);
    if (sourcesReady && indicator_catalogue::Accepted(info->accepts, first->m_nDataArrayCnt) &&
        (!info->twoSources || second->m_nDataArrayCnt >= 1)) {
        // Volume kinds read a one-array volume cell (OBV and VR also take three or four) that
        // holds a slot for every slot of the price.
        const int32_t volumeIndex =
            info->twoSources && second->m_nDataArrayCnt == 3 && (kind == 19 || kind == 20) ? 2 : 0;
        const bool volumeAccepted =
            !info->twoSources || ((kind == 19 || kind == 20 || second->m_nDataArrayCnt == 1) &&
                                  second->GetArrayLength(volumeIndex) >= first->m_nDataCnt);
        const int32_t closeIndex = first->m_nDataArrayCnt == 4   ? 3
                                   : first->m_nDataArrayCnt == 3 ? 2
                                                                 : 0;
        if (volumeAccepted && first->m_nDataCnt > 0 &&
            first->GetArrayLength(closeIndex) >= first->m_nDataCnt) {
            IndicatorBuilder builder(*this, *info);
            builder.src = first;
            builder.src2 = second;
            builder.first = !recompute;
            builder.count = first->m_nDataCnt;
            builder.start = std::clamp(first->GetFeedBlankCnt(), 0, builder.count);
            builder.leadIn =
                std::clamp(first->m_nLeadIn, 0,
                           std::max(first->GetArrayLength(closeIndex) - builder.count, 0));
            builder.p = indicator_catalogue::Params(m_Param);
            if (builder.first) {
                m_nDataCnt = builder.count;
            }
            if (builder.Build()) {
                builder.Finish();
                if (builder.first) {
                    m_nSrcKey1 = srcKey1;
                    m_pSrcCell1 = src1;
                    m_nSrcKey2 = info->twoSources ? srcKey2 : -1;
                    m_pSrcCell2 = info->twoSources ? src2 : nullptr;
                }
                IndicatorBuilder::MarkBuilt(*this, builder.start);
                built = 1;
            }
        }
    }
    SetMinMax(m_nDataKind == kVolumeByPrice
                  ? std::min(indicator_catalogue::Params(m_Param)[0], CCalculater::kMaxPriceBands)
                  : m_nDataCnt);
    return built;
}

void CDataCell::AddJipyoRealData() {
    if (m_nDataKind != kPrice && !IndicatorBuilder::ContinueNewest(*this)) {
        m_TickMark.valid = false;
        MakeJipyo(m_nDataKind, -1, nullptr, -1, nullptr);
    }
}

void IndicatorBuilder::CopyNewest(const CDataCell& from, CDataCell& to, int32_t slots) {
    for (int32_t a = 0; a < CDataCell::kMaxArrays; ++a) {
        const auto& array = from.m_Data[static_cast<size_t>(a)];
        auto& copy = to.m_Data[static_cast<size_t>(a)];
        if (static_cast<int32_t>(array.size()) >= slots) {
            copy.assign(static_cast<size_t>(slots), 0);
            std::copy_n(array.begin(), slots, copy.begin());
        } else {
            copy.assign(0, 0);
        }
    }
    to.RefreshPointers();
    to.m_nDataArrayCnt = from.m_nDataArrayCnt;
    to.m_nDataCnt = slots;
    to.m_nLeadIn = 0;
    to.m_nMultiplier = from.m_nMultiplier;
    to.m_nDecimal = from.m_nDecimal;
    to.m_lMax = from.m_lMax;
    to.m_lMin = from.m_lMin;
    to.m_lMainKeyValue = from.m_lMainKeyValue;
}

std::unique_ptr<tick_steppers::Stepper> IndicatorBuilder::StepperOf(CDataCell& target) {
    const Kind* info = indicator_catalogue::FindKind(target.m_nDataKind);
    CDataCell* src = target.m_pSrcCell1;
    CDataCell* src2 = target.m_pSrcCell2;
    // The steppers walk the bars the arrays hold, without lead-in.
    if (info == nullptr || src == nullptr || (info->twoSources && src2 == nullptr) ||
        src->m_nLeadIn != 0 || (src2 != nullptr && src2->m_nLeadIn != 0)) {
        return nullptr;
    }
    const int32_t count = src->m_nDataCnt;
    for (int32_t a = 0; a < src->m_nDataArrayCnt && a < CDataCell::kMaxArrays; ++a) {
        if (src->GetArrayLength(a) < count) {
            return nullptr;
        }
    }
    IndicatorBuilder builder(target, *info);
    builder.src = src;
    builder.src2 = src2;
    const std::array<int32_t, 4> p = indicator_catalogue::Params(target.m_Param);
    tick_steppers::Sources sources;
    sources.open = builder.Open();
    sources.high = builder.High();
    sources.low = builder.Low();
    sources.close = builder.Close();
    if (info->twoSources) {
        const int32_t volumeIndex = builder.Arrays(src2) == 3 ? 2 : 0;
        if (src2->GetArrayLength(volumeIndex) < count) {
            return nullptr;
        }
        sources.volume = builder.Volume();
    }
    sources.line0 = target.m_Data[0].data();
    sources.count = count;
    sources.newest = std::clamp(src->GetFeedBlankCnt(), 0, count);
    if (info->kind == 2) {
        const bool field = builder.Arrays(src) == 4 && p[1] >= 1000 && p[1] <= 1002;
        const int32_t index = field ? p[1] - 1000 : builder.CloseIndex();
        sources.average = builder.Array(src, index);
        sources.averageMax = src->m_lMax[static_cast<size_t>(index)];
    }
    builder.p = p;
    sources.trendWindow = builder.TrendWindow();
    return tick_steppers::Make(info->kind, p, sources);
}

bool IndicatorBuilder::Replay(CDataCell& target, tick_steppers::Stepper& stepper, int32_t start) {
    const int32_t count = target.m_TickMark.count;
    const int32_t lines = std::min(target.m_nDataArrayCnt, CDataCell::kMaxArrays);
    for (int32_t a = 0; a < lines; ++a) {
        if (target.GetArrayLength(a) < count) {
            return false;
        }
    }
    // The state is saved after the bars whose values no newer bar changes: the bar before the
    // newest, or the bar before those a lookahead still reads from newer bars.
    const int32_t settled = start + 1 + stepper.Lookahead();
    // The run that holds that bar, from its oldest bar.
    int32_t oldest = settled;
    while (oldest < count && !stepper.Gap(oldest)) {
        ++oldest;
    }
    std::array<int32_t, CDataCell::kMaxArrays> values{};
    const auto same = [&](int32_t i) {
        for (int32_t a = 0; a < lines; ++a) {
            if (target.m_Data[static_cast<size_t>(a)][static_cast<size_t>(i)] !=
                values[static_cast<size_t>(a)]) {
                return false;
            }
        }
        return true;
    };
    // The stepper must give every value the build gave, else the kind keeps the full
    // recompute.
    stepper.Reset();
    for (int32_t i = oldest - 1; i >= settled; --i) {
        stepper.Step(i, values.data());
        if (stepper.Failed() || !same(i)) {
            return false;
        }
    }
    stepper.Save(target.m_TickMark.state);
    for (int32_t i = std::min(settled, count) - 1; i >= start; --i) {
        stepper.StepOrEnd(i, lines, values.data());
        if (stepper.Failed() || !same(i)) {
            return false;
        }
    }
    return true;
}

void IndicatorBuilder::MarkBuilt(CDataCell& target, int32_t start) {
    CDataCell::TickMark& mark = target.m_TickMark;
    mark.valid = false;
    CDataCell* src = target.m_pSrcCell1;
    if (src == nullptr) {
        return;
    }
    const std::array<int32_t, 4> p = indicator_catalogue::Params(target.m_Param);
    const bool bands = target.m_nDataKind == CDataCell::kVolumeByPrice;
    const bool windowed = indicator_catalogue::TickWindow(target.m_nDataKind, p) > 0;
    const bool copied = target.m_nDataKind == CDataCell::kFibonacci;
    std::unique_ptr<tick_steppers::Stepper> stepper;
    if (!bands && !windowed && !copied) {
        stepper = StepperOf(target);
        if (stepper == nullptr) {
            return;
        }
    }
    mark.src1 = src;
    mark.src2 = target.m_pSrcCell2;
    mark.gen1 = src->m_nHistoryGen;
    mark.gen2 = mark.src2 != nullptr ? mark.src2->m_nHistoryGen : 0;
    mark.count = src->m_nDataCnt;
    mark.start = start;
    mark.arrays = src->m_nDataArrayCnt;
    mark.leadIn = src->m_nLeadIn;
    mark.params = target.m_Param.m_nValue;
    mark.zone = windowed             ? indicator_catalogue::TickZone(target.m_nDataKind, p)
                : stepper != nullptr ? stepper->Lookahead()
                                     : 0;
    mark.state.clear();
    if (stepper != nullptr && !Replay(target, *stepper, start)) {
        return;
    }
    for (int32_t a = 0; a < CDataCell::kMaxArrays; ++a) {
        const auto& array = target.m_Data[static_cast<size_t>(a)];
        const int32_t n = std::min(static_cast<int32_t>(array.size()), mark.count);
        const int32_t from = start + 1 + mark.zone;
        const int32_t older = std::max(n - from, 0);
        const int32_t* values = older > 0 ? array.data() + from : nullptr;
        mark.olderMax[static_cast<size_t>(a)] =
            older > 0 ? CCalculater::DibMax(values, older, target.m_bUseNoValue, target.m_lNoValue)
                      : CDataCell::kNothingMax;
        mark.olderMin[static_cast<size_t>(a)] =
            older > 0 ? CCalculater::DibMin(values, older, target.m_bUseNoValue, target.m_lNoValue)
                      : CDataCell::kNothingMin;
    }
    mark.valid = true;
}

bool IndicatorBuilder::ContinueNewest(CDataCell& cell) {
    CDataCell::TickMark& mark = cell.m_TickMark;
    const Kind* info = indicator_catalogue::FindKind(cell.m_nDataKind);
    CDataCell* src = cell.m_pSrcCell1;
    CDataCell* src2 = cell.m_pSrcCell2;
    if (!mark.valid || info == nullptr || src == nullptr || src != mark.src1 || src2 != mark.src2 ||
        (info->twoSources && src2 == nullptr)) {
        return false;
    }
    const std::array<int32_t, 4> p = indicator_catalogue::Params(cell.m_Param);
    const int32_t window = indicator_catalogue::TickWindow(info->kind, p);
    const bool bands = info->kind == CDataCell::kVolumeByPrice;
    // The same history: no rewrite of loaded bars, the same parameters and array counts (a
    // recursive kind was marked only with its state saved).
    const bool copied = info->kind == CDataCell::kFibonacci;
    if ((window == 0 && !bands && !copied && mark.state.empty()) ||
        mark.params != cell.m_Param.m_nValue || src->m_nHistoryGen != mark.gen1 ||
        (src2 != nullptr && src2->m_nHistoryGen != mark.gen2) ||
        src->m_nDataArrayCnt != mark.arrays || src->m_nLeadIn != mark.leadIn) {
        return false;
    }
    const bool regression = indicator_catalogue::RegressionSums(info->kind);
    if (indicator_catalogue::SquareSums(info->kind) || regression) {
        // The largest magnitude of the source's values (the stored extremes only ever widen
        // in real time), squared, times the period; the regressions' abscissa (at most the
        // slot count) times itself and the values too.
        double largest = 0;
        for (int32_t a = 0; a < src->m_nDataArrayCnt && a < CDataCell::kMaxArrays; ++a) {
            const size_t s = static_cast<size_t>(a);
            if (src->m_lMax[s] == CDataCell::kNothingMax ||
                src->m_lMin[s] == CDataCell::kNothingMin) {
                return false;
            }
            largest = std::max({largest, std::abs(static_cast<double>(src->m_lMax[s])),
                                std::abs(static_cast<double>(src->m_lMin[s]))});
        }
        const double abscissa = regression ? src->m_nDataCnt + 1.0 : 0.0;
        const double terms = regression ? std::max(p[0], 1) + 1.0 : std::max(p[0], 1);
        if (std::max({largest * largest, abscissa * largest, abscissa * abscissa}) * terms >=
            9007199254740992.0) {
            return false;
        }
    }
    const int32_t count = src->m_nDataCnt;
    const int32_t start = std::clamp(src->GetFeedBlankCnt(), 0, count);
    // The arrays grew in step with the axis (every older bar kept) or a feed blank was taken;
    // a move that dropped the oldest bars changes their values.
    if (count < mark.count || (count == mark.count && start > mark.start) ||
        cell.m_nDataCnt != count) {
        return false;
    }
    const int32_t opened = (count - start) - (mark.count - mark.start);
    if (opened < 0 || opened > 16) {
        return false;
    }
    if (bands) {
        // Volume by price reads the shown bars, however many: it is built as a recompute
        // builds it, but clears only the slots its bands and the arrays' moves since the last
        // build (the slots the axis grew by and the feed blanks) may hold.
        const int32_t bandCount = std::max(p[0], 0);
        for (int32_t a = 0; a < 4; ++a) {
            if (cell.GetArrayLength(a) < std::max(count, bandCount)) {
                return false;
            }
        }
        IndicatorBuilder builder(cell, *info);
        builder.src = src;
        builder.src2 = src2;
        builder.count = count;
        builder.start = start;
        builder.leadIn = std::clamp(src->m_nLeadIn, 0,
                                    std::max(src->GetArrayLength(builder.CloseIndex()) - count, 0));
        builder.p = p;
        builder.clearSlots = bandCount + (count - mark.count) + start + 1;
        if (!builder.Build()) {
            return false;
        }
        cell.SetMinMax(bandCount);
        mark.count = count;
        mark.start = start;
        return true;
    }
    for (int32_t a = 0; a < src->m_nDataArrayCnt && a < CDataCell::kMaxArrays; ++a) {
        if (src->GetArrayLength(a) < count) {
            return false;
        }
    }
    if (src2 != nullptr && src2->GetArrayLength(0) < count) {
        return false;
    }
    const int32_t zone = mark.zone;
    if (copied) {
        // Fibonacci holds the source's highs and lows as they stand: the newest bars and the
        // feed blanks are copied again.
        for (int32_t a = 0; a < 2; ++a) {
            const auto& from = src->m_Data[static_cast<size_t>(a + 1)];
            auto& to = cell.m_Data[static_cast<size_t>(a)];
            if (from.size() != to.size() || static_cast<int32_t>(to.size()) < start + opened + 1) {
                return false;
            }
            std::copy_n(from.begin(), start + opened + 1, to.begin());
        }
    } else if (window == 0) {
        if (!StepNewest(cell, start, opened)) {
            return false;
        }
    } else if (!CopyNewest(cell, window, zone, start, opened)) {
        return false;
    }
    for (int32_t a = 0; a < CDataCell::kMaxArrays; ++a) {
        const auto& array = cell.m_Data[static_cast<size_t>(a)];
        // The slots that left the zone since the last call are older bars now.
        const int32_t from = start + 1 + zone;
        const int32_t n =
            std::min({opened, static_cast<int32_t>(array.size()) - from, count - from});
        if (n > 0) {
            const size_t s = static_cast<size_t>(a);
            const int32_t* values = array.data() + from;
            mark.olderMax[s] =
                std::max(mark.olderMax[s],
                         CCalculater::DibMax(values, n, cell.m_bUseNoValue, cell.m_lNoValue));
            mark.olderMin[s] =
                std::min(mark.olderMin[s],
                         CCalculater::DibMin(values, n, cell.m_bUseNoValue, cell.m_lNoValue));
        }
    }
    // The extremes as a full build finds them: the older bars' and those of the newest bar and
    // the zone.
    for (int32_t a = 0; a < cell.m_nDataArrayCnt && a < CDataCell::kMaxArrays; ++a) {
        const size_t s = static_cast<size_t>(a);
        const auto& array = cell.m_Data[s];
        if (array.empty()) {
            continue;
        }
        if (cell.m_nDataKind == CDataCell::kRci) {
            cell.m_lMax[s] = cell.m_Param.m_nFixMax;
            cell.m_lMin[s] = cell.m_Param.m_nFixMin;
            continue;
        }
        const int32_t n = std::min({start + 1 + zone, static_cast<int32_t>(array.size()), count});
        cell.m_lMax[s] =
            std::max(mark.olderMax[s],
                     CCalculater::DibMax(array.data(), n, cell.m_bUseNoValue, cell.m_lNoValue));
        cell.m_lMin[s] =
            std::min(mark.olderMin[s],
                     CCalculater::DibMin(array.data(), n, cell.m_bUseNoValue, cell.m_lNoValue));
    }
    mark.count = count;
    mark.start = start;
    return true;
}

bool IndicatorBuilder::StepNewest(CDataCell& cell, int32_t start, int32_t opened) {
    const int32_t count = cell.m_nDataCnt;
    const int32_t lines = std::min(cell.m_nDataArrayCnt, CDataCell::kMaxArrays);
    for (int32_t a = 0; a < lines; ++a) {
        if (cell.GetArrayLength(a) < count) {
            return false;
        }
    }
    std::unique_ptr<tick_steppers::Stepper> stepper = StepperOf(cell);
    if (stepper == nullptr || !stepper->Load(cell.m_TickMark.state)) {
        return false;
    }
    std::array<int32_t, CDataCell::kMaxArrays> values{};
    const auto write = [&](int32_t i) {
        for (int32_t a = 0; a < lines; ++a) {
            cell.m_Data[static_cast<size_t>(a)][static_cast<size_t>(i)] =
                values[static_cast<size_t>(a)];
        }
    };
    // The saved state is that after the settled bars of the last call (those before the
    // newest and its lookahead): the bars opened since settle the next ones, then the newest
    // and its lookahead follow.
    const int32_t settled = start + 1 + stepper->Lookahead();
    if (settled + opened > count) {
        return false;
    }
    for (int32_t i = settled + opened - 1; i >= settled; --i) {
        stepper->StepOrEnd(i, lines, values.data());
        if (stepper->Failed()) {
            return false;
        }
        write(i);
    }
    std::vector<unsigned char> state;
    stepper->Save(state);
    for (int32_t i = settled - 1; i >= start; --i) {
        stepper->StepOrEnd(i, lines, values.data());
        if (stepper->Failed()) {
            return false;
        }
        write(i);
    }
    cell.m_TickMark.state.swap(state);
    // The feed blanks hold no value, as a full build leaves them.
    for (int32_t a = 0; a < lines; ++a) {
        std::fill_n(cell.m_Data[static_cast<size_t>(a)].begin(), start, kNoValue);
    }
    return true;
}

bool IndicatorBuilder::CopyNewest(CDataCell& cell, int32_t window, int32_t zone, int32_t start,
                                  int32_t opened) {
    const Kind* info = indicator_catalogue::FindKind(cell.m_nDataKind);
    CDataCell* src = cell.m_pSrcCell1;
    CDataCell* src2 = cell.m_pSrcCell2;
    const int32_t count = src->m_nDataCnt;
    const int32_t span = opened + 1;  // the newest bar and the bars opened since
    const int32_t slots = start + span + zone + window;
    // The copy must stop short of the oldest bar (and so of the lead-in), else it is the whole.
    if (slots >= count) {
        return false;
    }
    // A kind that writes nothing over a run shorter than a few bars more than its window
    // reads, and then writes several slots at once: a missing bar in the window behind the
    // newest may end such a run, so the whole history is recomputed.
    const auto missing = [&](const CDataCell* c, int32_t arrays) {
        for (int32_t a = 0; a < arrays && a < CDataCell::kMaxArrays; ++a) {
            const int32_t* values = c->m_Data[static_cast<size_t>(a)].data();
            for (int32_t i = start + 1; i < slots; ++i) {
                if (values[i] == CDataCell::kEmptySlot || values[i] == kNoValue ||
                    values[i] == CDataCell::kNothingMax) {
                    return true;
                }
            }
        }
        return false;
    };
    if (indicator_catalogue::ShortRunsWriteLate(info->kind) &&
        (missing(src, src->m_nDataArrayCnt) || (src2 != nullptr && missing(src2, 1)))) {
        return false;
    }
    CDataCell first;
    CDataCell second;
    CDataCell out;
    CopyNewest(*src, first, slots);
    if (src2 != nullptr) {
        CopyNewest(*src2, second, slots);
    }
    out.m_Param = cell.m_Param;
    out.m_nMultiplier = cell.m_nMultiplier;
    out.m_nDecimal = cell.m_nDecimal;
    IndicatorBuilder builder(out, *info);
    builder.src = &first;
    builder.src2 = src2 != nullptr ? &second : nullptr;
    builder.first = true;
    builder.count = slots;
    builder.start = start;
    builder.leadIn = 0;
    builder.p = indicator_catalogue::Params(cell.m_Param);
    if (!builder.Build() || out.m_nMultiplier != cell.m_nMultiplier ||
        out.m_nDecimal != cell.m_nDecimal) {
        return false;
    }
    // The newest bars, the bars opened since and the zone behind them.
    const int32_t written = start + span + zone;
    for (int32_t a = 0; a < CDataCell::kMaxArrays; ++a) {
        const auto& computed = out.m_Data[static_cast<size_t>(a)];
        auto& array = cell.m_Data[static_cast<size_t>(a)];
        if (computed.empty() || array.empty()) {
            continue;
        }
        if (static_cast<int32_t>(computed.size()) < written ||
            static_cast<int32_t>(array.size()) < written) {
            return false;
        }
    }
    if (info->kind == CDataCell::kMaWeave &&
        (out.m_Weave.size() != cell.m_Weave.size() ||
         std::any_of(cell.m_Weave.begin(), cell.m_Weave.end(),
                     [&](const SlotArray& a) { return static_cast<int32_t>(a.size()) > count; }))) {
        return false;
    }
    for (int32_t a = 0; a < CDataCell::kMaxArrays; ++a) {
        const auto& computed = out.m_Data[static_cast<size_t>(a)];
        auto& array = cell.m_Data[static_cast<size_t>(a)];
        if (computed.empty() || array.empty()) {
            continue;
        }
        // The feed blanks hold no value, as a full build leaves them.
        std::fill_n(array.begin(), start, kNoValue);
        std::copy_n(computed.begin() + start, span + zone, array.begin() + start);
    }
    if (info->kind == CDataCell::kIchimoku) {
        // The leading spans ahead of the newest bar come from the newest bars only.
        cell.m_SpanAhead1 = out.m_SpanAhead1;
        cell.m_SpanAhead2 = out.m_SpanAhead2;
    }
    if (info->kind == CDataCell::kMaWeave) {
        // The averages grow in front with the axis, as the value arrays do.
        for (size_t i = 0; i < cell.m_Weave.size(); ++i) {
            SlotArray& array = cell.m_Weave[i];
            array.GrowFront(static_cast<size_t>(count) - array.size(), kNoValue);
            std::fill_n(array.begin(), start, kNoValue);
            std::copy_n(out.m_Weave[i].begin() + start, span, array.begin() + start);
            cell.m_ppWeave[i] = array.data();
        }
    }
    return true;
}
