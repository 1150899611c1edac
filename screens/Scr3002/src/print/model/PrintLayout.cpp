#include "Scr3002/print/PrintLayout.h"

#include <algorithm>

namespace scr3002 {

int32_t PrintScale(int32_t printerDpi, int32_t screenDpi) {
    if (screenDpi <= 0) {
        return 1;
    }
    return std::max(1, printerDpi / screenDpi);
}

PrintSize PrintedSize(int32_t w, int32_t h, int32_t k, int32_t pageWidth, int32_t pageHeight) {
    k = std::max(1, k);
    if (w <= 0 || h <= 0) {
        return {};
    }
    const int64_t W = int64_t{k} * w;
    const int64_t H = int64_t{k} * h;
    // H x (1 - (w - P/k) / w) is H x (P/k) / w: computed in integers, it cannot round below the
    // exact size.
    if (W > pageWidth) {
        const int64_t height = H > pageHeight ? pageHeight : H * (pageWidth / k) / w;
        return {pageWidth, static_cast<int32_t>(height)};
    }
    if (H > pageHeight) {
        return {static_cast<int32_t>(W * (pageHeight / k) / h), pageHeight};
    }
    return {static_cast<int32_t>(W), static_cast<int32_t>(H)};
}

}  // namespace scr3002
