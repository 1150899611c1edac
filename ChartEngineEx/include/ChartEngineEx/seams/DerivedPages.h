#pragma once
// The members of the derived charts' settings dialogs, as they go through the chart dialogs'
// door (ChartDialogs.h): a derived chart fills one with copies of its parameters and style
// record, runs it by its id and takes the values back only on kIdOk.
//
// Layer: model. Qt-free, built into ChartEngineEx-base and tested under the sanitizer build.

#include <cstdint>

#include "ChartEngineEx/records/StyleRecords.h"

#pragma GCC visibility push(default)

// Kagi and swing (dialog kKakiSwingSet): P1 the reversal amount; the swing flag disables the
// down colour.
struct DKakiSwingSet {
    DJIPYOPARAM m_Param;
    DALLPROP m_AllProp;
    int32_t m_bSwing = 0;
};

// Zigzag (dialog kZigZagSet): P1 the reversal in hundredths of a percent.
struct DZigZagSet {
    DJIPYOPARAM m_Param;
    DALLPROP m_AllProp;
};

// Renko (dialog kRenkoSet): P1 the brick size.
struct DRenkoSet {
    DJIPYOPARAM m_Param;
    DALLPROP m_AllProp;
};

// Point and figure (dialog kPfSet): the reversal count and the box size (0 = automatic).
struct DPFSet {
    int32_t m_nChangeCnt = 3;
    int32_t m_nUnit = 0;
    DALLPROP m_AllProp;
};

// Volume by price (dialog kMeamulSet): P1 the band count, P2 the price display, P3 the moving
// averages, and the colours of its style record.
struct DMeamulSet {
    DJIPYOPARAM m_Param;
    DALLPROP m_AllProp;
};

// Reverse clock (dialog kRevclkSet): the moving averages' period.
struct DRevclkSet {
    int32_t m_nMaCnt = 10;
};

// Three-line break (dialog kSamsun): its two colours.
struct DSamsun {
    DJIPYOPARAM m_Param;
    DALLPROP m_AllProp;
};

#pragma GCC visibility pop
