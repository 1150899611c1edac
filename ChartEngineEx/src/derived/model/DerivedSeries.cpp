// The derived series of the Renko, Kagi/swing, zigzag, point-and-figure and three-line-break
// charts: one value array in the source's slots (bricks or turning points), rebuilt whole from
// the source's closes on every real-time update; the point-and-figure and three-line-break
// series are only bound to their source.
#include <algorithm>

#include "ChartEngineEx/derived/DerivedWalks.h"
#include "ChartEngineEx/series/CDataCell.h"

namespace {

constexpr int32_t kDerivedZigZag = 1009;
constexpr int32_t kDerivedKagi = 1010;
constexpr int32_t kDerivedSwing = 1011;
constexpr int32_t kDerivedRenko = 1012;
constexpr int32_t kDerivedPointFigure = 1007;
constexpr int32_t kDerivedThreeLine = 1008;

}  // namespace

const int32_t* CDataCell::GetCloseData() const {
    if (m_nDataArrayCnt != 4 && m_nDataArrayCnt != 3 && m_nDataArrayCnt != 1) {
        return nullptr;
    }
    const auto& array = m_Data[static_cast<size_t>(CloseArray())];
    return array.empty() ? nullptr : array.data();
}

int32_t CDataCell::BindDerived(CDataCell* src, int32_t kind) {
    if (src == nullptr || src == this || src->GetCloseData() == nullptr || src->m_nDataCnt < 1) {
        return 0;
    }
    m_pSrcCell1 = src;
    m_nFrontIndex = src->m_nFrontIndex;
    m_nBackIndex = src->m_nBackIndex;
    m_nTimeDataIndex = src->m_nTimeDataIndex;
    m_pTimeDataCell = src->m_pTimeDataCell;
    m_pCalculater = src->m_pCalculater;
    if (m_pPropSavePlace == nullptr) {
        m_pPropSavePlace = src->m_pPropSavePlace;
    }
    m_nMultiplier = src->m_nMultiplier;
    m_nDecimal = src->m_nDecimal;
    m_strUnit = src->m_strUnit;
    m_strMainKey = src->m_strMainKey;
    m_lMainKeyValue = src->m_lMainKeyValue;
    m_bUseNoValue = 1;
    m_lNoValue = kNoValue;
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
    m_Param.m_nValue[0] = derived::RangeStep(src->GetMax(0, 0, 0), src->GetMin(0, 0, 0));
    return BindDerived(src, kDerivedRenko);
}

int32_t CDataCell::ChangeDataRenko() {
    return RebuildDerived(kDerivedRenko);
}

int32_t CDataCell::MakeKakiSwing(CDataCell* src) {
    if (src == nullptr || src->GetCloseData() == nullptr) {
        return 0;
    }
    m_Param.m_nValue[0] = derived::RangeStep(src->GetMax(0, 0, 0), src->GetMin(0, 0, 0));
    // The holder sets the swing kind (1011) afterwards; a rebuild keeps whichever it set.
    return BindDerived(src, m_nDataKind == kDerivedSwing ? kDerivedSwing : kDerivedKagi);
}

int32_t CDataCell::ChangeDataKakiSwing() {
    return RebuildDerived(kDerivedKagi);
}

int32_t CDataCell::MakeZigZag(CDataCell* src) {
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
