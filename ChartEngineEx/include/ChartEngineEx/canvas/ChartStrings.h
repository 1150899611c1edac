#pragma once
// The chart library's string table of the bottom bar: the command names under the command ids
// (2000 scroll bar, 2001 slider, 2002-2014 the buttons). An id without an entry answers "".
//
// Layer: model. Qt-free, header only.

#include <cstdint>
#include <string_view>

namespace chartstrings {

inline std::string_view LoadChartString(int32_t id) {
    switch (id) {
        case 2000:
            return "SCROLL";
        case 2001:
            return "MAGNIFY";
        case 2002:
            return "BASICVIEW";
        case 2003:
            return "VIEWSTYLE";
        case 2004:
            return "SCALEOPTION";
        case 2005:
            return "LINESTYLE";
        case 2006:
            return "COLOR";
        case 2007:
            return "CROSS CURSOR";
        case 2008:
            return "PART MAGNIFY";
        case 2009:
            return "TREND";
        case 2010:
            return "TODAYDATA";
        case 2011:
            return "DATALIST";
        case 2014:
            return "REVERSE";
        default:
            return "";
    }
}

}  // namespace chartstrings
