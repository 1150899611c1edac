// The library exports the series layer's entry points the chart screen calls, and keeps its own
// helpers inside.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <memory>

namespace series_exports_test {

struct LibraryCloser {
    void operator()(void* handle) const { dlclose(handle); }
};

TEST(SeriesExportsTest, ChartScreenEntryPointsAreExported) {
    const std::unique_ptr<void, LibraryCloser> library(
        dlopen(KX_CHART_BASE_LIBRARY, RTLD_NOW | RTLD_LOCAL));
    ASSERT_NE(library, nullptr) << dlerror();
    const char* exported[] = {
        "_ZNK13CTimeDataCell12CalcuDayNeedEi",    // CTimeDataCell::CalcuDayNeed
        "_ZNK13CTimeDataCell13CalcuWeekNeedEi",   // CTimeDataCell::CalcuWeekNeed
        "_ZNK13CTimeDataCell14CalcuMonthNeedEi",  // CTimeDataCell::CalcuMonthNeed
        "_ZNK13CTimeDataCell10GetDataCntEv",      // CTimeDataCell::GetDataCnt
        "_ZN13CTimeDataCell11GetDateDataEv",      // CTimeDataCell::GetDateData
        "_ZN13CTimeDataCell11GetTimeDataEv",      // CTimeDataCell::GetTimeData
        "_ZN9CDataCell8GetParamEv",               // CDataCell::GetParam
        "_ZNK11CMapIntToOb5GetAtEi",              // CMapIntToOb::GetAt
        "_ZNK11CMapIntToOb7GetSizeEv",            // CMapIntToOb::GetSize
        "_Z12GetDayStringB5cxx11ii",              // GetDayString
        "_Z18Gl_GetMaskedStringiRKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEEji",
        "_ZN8DALLPROPaSERKS_",  // the records' assignments and setters
        "_ZN11DJIPYOPARAMaSERKS_",
        "_ZN9DBASELINEaSERKS_",
        "_ZN8DALLPROP11SetInitPropEiijjjijjii",
        "_ZN14DALLPROPNPARAM12SetParamNameERKNSt7__cxx1112basic_stringIcSt11char_"
        "traitsIcESaIcEEES7_S7_S7_",
        "_ZN14DORDERLINEPROPC1Ev",
        "_ZN17DCONTRACTLINEPROPC1Ev",
        "_ZNK11CProperties13GetIndexWidthEi",
    };
    for (const char* name : exported) {
        EXPECT_NE(dlsym(library.get(), name), nullptr) << name;
    }
    // The engine's own helpers stay inside.
    for (const char* name : {"_Z13Gl_BlendColorjji", "_Z19Gl_Format32Fractiondii"}) {
        EXPECT_EQ(dlsym(library.get(), name), nullptr) << name;
    }
}

}  // namespace series_exports_test
