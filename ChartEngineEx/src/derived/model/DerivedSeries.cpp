// The derived series of the Renko, Kagi/swing, zigzag, point-and-figure and three-line-break
// charts: one value array in the source's slots (bricks or turning points), rebuilt whole from
// the source's closes on every real-time update; the point-and-figure and three-line-break
// series are only bound to their source.
#include <algorithm>
#include <vector>

#include "ChartEngineEx/calc/CCalculater.h"
#include "ChartEngineEx/derived/DerivedWalks.h"
#include "ChartEngineEx/series/CDataCell.h"

namespace {

constexpr int32_t kDerivedZigZag = 1009;
constexpr int32_t kDerivedKagi = 1010;
constexpr int32_t kDerivedSwing = 1011;
constexpr int32_t kDerivedRenko = 1012;
constexpr int32_t kDerivedPointFigure = 1007;
constexpr int32_t kDerivedThreeLine = 1008;

// The number of columns the walk of `kind` shows over src's closes with step p1: bricks for
// Renko, turning points for Kagi, swing and zigzag.
int64_t WalkColumns(const CDataCell& src, int32_t kind, int32_t p1) {
    const int32_t* close = src.GetCloseData();
    // The close array is the last of the series' arrays (GetCloseData).
    const int32_t closeArray = std::max(src.GetDataArrayCnt() - 1, 0);
    const int32_t count = std::min(src.m_nDataCnt, src.GetArrayLength(closeArray));
    if (close == nullptr || count < 1) {
        return 0;
    }
    std::vector<int32_t> out(static_cast<size_t>(count), 2147483647);
    const int32_t start = src.GetFeedBlankCnt();
    switch (kind) {
        case kDerivedRenko: {
            derived::RenkoBricks(close, count, start, p1, out.data());
            int64_t bricks = 0;
            for (const int32_t n : out) {
                bricks += n == 2147483647 ? 0 : n;
            }
            return bricks;
        }
        case kDerivedZigZag:
            return derived::ZigZagTurns(close, count, start, p1, out.data());
        default:
            return derived::KagiTurns(close, count, start, p1, out.data());
    }
}

// The automatic step of a walk: at least `least` and one price step of the source (a step of 0
// turns at every tick and draws steps of no height), raised on the ladder of NextLadderStep until
// the whole history shows a readable number of columns.
int32_t ReadableWalkStep(const CDataCell& src, int32_t kind, int32_t least) {
    const int32_t floor =
        kind == kDerivedZigZag ? 1 : derived::PriceStep(src.m_nMultiplier, src.m_nDecimal);
    return derived::ReadableStep(std::max(least, floor),
                                 [&](int32_t step) { return WalkColumns(src, kind, step); });
}

}  // namespace

const int32_t* CDataCell::GetCloseData() const {
    if (m_nDataArrayCnt != 4 && m_nDataArrayCnt != 3 && m_nDataArrayCnt != 1) {
        return nullptr;
    }
    const auto& array = m_Data[static_cast<size_t>(CloseArray())];
    return array.empty() ? nullptr : array.data();
}

void CDataCell::AdoptSourceAxis(const CDataCell* src) {
    m_nFrontIndex = src->m_nFrontIndex;
    m_nBackIndex = src->m_nBackIndex;
    m_nTimeDataIndex = src->m_nTimeDataIndex;
    m_pTimeDataCell = src->m_pTimeDataCell;
    m_pCalculater = src->m_pCalculater;
    if (m_pPropSavePlace == nullptr) {
        m_pPropSavePlace = src->m_pPropSavePlace;
    }
    m_lMainKeyValue = src->m_lMainKeyValue;
    m_bUseNoValue = 1;
    m_lNoValue = kNoValue;
}

int32_t CDataCell::BindDerived(CDataCell* src, int32_t kind) {
    if (src == nullptr || src == this || src->GetCloseData() == nullptr || src->m_nDataCnt < 1) {
        return 0;
    }
    m_pSrcCell1 = src;
    AdoptSourceAxis(src);
    m_nMultiplier = src->m_nMultiplier;
    m_nDecimal = src->m_nDecimal;
    m_strUnit = src->m_strUnit;
    m_strMainKey = src->m_strMainKey;
    m_nDataKind = kind;
    if (kind == kDerivedPointFigure || kind == kDerivedThreeLine) {
        m_nDataArrayCnt = 0;
        m_nDataCnt = 0;
        for (auto& array : m_Data) {
            array.assign(0, kNoValue);
        }
        RefreshPointers();
        return 1;
    }
    m_nDataArrayCnt = 1;
    return RebuildDerived(kind);
}

int32_t CDataCell::RebuildDerived(int32_t kind) {
    const CDataCell* src = m_pSrcCell1;
    const int32_t* close = src != nullptr ? src->GetCloseData() : nullptr;
    if (close == nullptr) {
        return 0;
    }
    const int32_t count =
        std::min(src->m_nDataCnt, static_cast<int32_t>(src->GetArrayLength(src->CloseArray())));
    m_nDataCnt = std::max(count, 0);
    m_Data[0].assign(static_cast<size_t>(m_nDataCnt), kNoValue);
    RefreshPointers();
    const int32_t start = src->GetFeedBlankCnt();
    const int32_t p1 = m_Param.m_nValue[0];
    int32_t* out = m_Data[0].data();
    if (out != nullptr) {
        switch (kind) {
            case kDerivedRenko:
                derived::RenkoBricks(close, m_nDataCnt, start, p1, out);
                break;
            case kDerivedZigZag:
                derived::ZigZagTurns(close, m_nDataCnt, start, p1, out);
                break;
            default:
                derived::KagiTurns(close, m_nDataCnt, start, p1, out);
                break;
        }
    }
    SetMinMax(m_nDataCnt);
    return 1;
}

int32_t CDataCell::MakeRenko(CDataCell* src) {
    if (src == nullptr || src->GetCloseData() == nullptr) {
        return 0;
    }
    // The range-made brick (the whole range / 23) where the history shows it readably, else the
    // next readable one of the ladder.
    m_Param.m_nValue[0] = ReadableWalkStep(
        *src, kDerivedRenko, derived::RangeStep(src->GetMax(0, 0, 0), src->GetMin(0, 0, 0)));
    return BindDerived(src, kDerivedRenko);
}

int32_t CDataCell::ChangeDataRenko() {
    return RebuildDerived(kDerivedRenko);
}

int32_t CDataCell::MakeKakiSwing(CDataCell* src) {
    if (src == nullptr || src->GetCloseData() == nullptr) {
        return 0;
    }
    // The range-made reversal (the whole range / 23) where the history shows it readably, else
    // the next readable one of the ladder.
    m_Param.m_nValue[0] = ReadableWalkStep(
        *src, kDerivedKagi, derived::RangeStep(src->GetMax(0, 0, 0), src->GetMin(0, 0, 0)));
    // The holder sets the swing kind (1011) afterwards; a rebuild keeps whichever it set.
    return BindDerived(src, m_nDataKind == kDerivedSwing ? kDerivedSwing : kDerivedKagi);
}

int32_t CDataCell::ChangeDataKakiSwing() {
    return RebuildDerived(kDerivedKagi);
}

int32_t CDataCell::MakeZigZag(CDataCell* src) {
    // A turn of 0 or less asks for the automatic one: the smallest turn of the ladder (in
    // hundredths of a percent) with which the history shows a readable number of legs.
    if (src != nullptr && src->GetCloseData() != nullptr && m_Param.m_nValue[0] <= 0) {
        m_Param.m_nValue[0] = ReadableWalkStep(*src, kDerivedZigZag, 1);
    }
    return BindDerived(src, kDerivedZigZag);
}

int32_t CDataCell::ChangeDataZigZag() {
    return RebuildDerived(kDerivedZigZag);
}

int32_t CDataCell::MakePf(CDataCell* src) {
    return BindDerived(src, kDerivedPointFigure);
}

int32_t CDataCell::MakeSamsun(CDataCell* src) {
    return BindDerived(src, kDerivedThreeLine);
}

int32_t CDataCell::MakeRevclock(CDataCell* price, CDataCell* volume) {
    if (price == nullptr || volume == nullptr || price == this || volume == this ||
        price->GetCloseData() == nullptr || price->m_nDataCnt < 1 || volume->m_Data[0].empty()) {
        return 0;
    }
    m_pSrcCell1 = price;
    m_pSrcCell2 = volume;
    AdoptSourceAxis(price);
    m_nDataKind = 1006;
    m_nDataArrayCnt = 2;
    return ChangeDataRevClock(volume);
}

int32_t CDataCell::ChangeDataRevClock(CDataCell* volume) {
    CDataCell* price = m_pSrcCell1;
    const int32_t* close = price != nullptr ? price->GetCloseData() : nullptr;
    if (volume == nullptr) {
        volume = m_pSrcCell2;
    }
    if (close == nullptr || volume == nullptr) {
        return 0;
    }
    const int32_t count =
        std::max(0, std::min(price->m_nDataCnt,
                             static_cast<int32_t>(price->GetArrayLength(price->CloseArray()))));
    m_nDataCnt = count;
    m_Data[0].assign(static_cast<size_t>(count), kNoValue);
    m_Data[1].assign(static_cast<size_t>(count), kNoValue);
    RefreshPointers();
    const int32_t period = m_Param.m_nValue[0];
    if (count > 0 && period > 0) {
        // The volume array in the price's slots: a shorter one leaves the rest without a value.
        std::vector<int32_t> volumes(static_cast<size_t>(count), kNoValue);
        const auto& source = volume->m_Data[0];
        std::copy_n(source.begin(), std::min(source.size(), volumes.size()), volumes.begin());
        CCalculater local;
        CCalculater& calc = m_pCalculater != nullptr ? *m_pCalculater : local;
        const int32_t start = price->GetFeedBlankCnt();
        calc.MovingAverage(close, count, m_Data[0].data(), period, start, 0);
        calc.MovingAverage(volumes.data(), count, m_Data[1].data(), period, start, 0);
    }
    SetMinMax(m_nDataCnt);
    return 1;
}

int32_t CDataCell::MakeMaemul(CDataCell* price, CDataCell* volume) {
    if (price == nullptr || volume == nullptr || price == this || volume == this ||
        price->GetCloseData() == nullptr || volume->m_Data[0].empty() || m_Param.m_nValue[0] < 1) {
        return 0;
    }
    m_pSrcCell1 = price;
    m_pSrcCell2 = volume;
    AdoptSourceAxis(price);
    m_nMultiplier = price->m_nMultiplier;
    m_nDecimal = price->m_nDecimal;
    m_strUnit = price->m_strUnit;
    m_nDataKind = 1005;
    m_nDataArrayCnt = 4;
    return ChangeDataMeamul(volume);
}

int32_t CDataCell::ChangeDataMeamul(CDataCell* volume) {
    CDataCell* price = m_pSrcCell1;
    const int32_t* close = price != nullptr ? price->GetCloseData() : nullptr;
    if (volume == nullptr) {
        volume = m_pSrcCell2;
    }
    // The band count sizes the four arrays: held to the most a pane can show, as the
    // volume-by-price indicator holds it.
    const int32_t bands = std::min(m_Param.m_nValue[0], CCalculater::kMaxPriceBands);
    // Fewer than one band has no bounds to compute: the series is refused, not filled.
    if (close == nullptr || volume == nullptr || bands < 1) {
        return 0;
    }
    m_nDataCnt = bands;
    for (int32_t a = 0; a < 4; ++a) {
        m_Data[static_cast<size_t>(a)].assign(static_cast<size_t>(bands), kNoValue);
    }
    RefreshPointers();
    // Both arrays over the slots they share (the volume's count, held to the price's).
    const int32_t count =
        std::min({volume->m_nDataCnt, static_cast<int32_t>(volume->m_Data[0].size()),
                  static_cast<int32_t>(price->GetArrayLength(price->CloseArray()))});
    if (count > 0) {
        CCalculater local;
        CCalculater& calc = m_pCalculater != nullptr ? *m_pCalculater : local;
        calc.GetMaemul(close, volume->m_Data[0].data(), count, bands, price->GetFeedBlankCnt(),
                       m_Data[0].data(), m_Data[1].data(), m_Data[2].data(), m_Data[3].data());
    }
    SetMinMax(m_nDataCnt);
    return 1;
}
