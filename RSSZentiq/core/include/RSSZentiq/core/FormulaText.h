#pragma once
// The address arithmetic of the function chooser's input pages: the next cell to the right or
// below and the "$" forms. The formula a page writes is a platform::sheet::FunctionCall
// (platform/sheet/FunctionCall.h), which the host renders.
//
// Plain values, any thread. Layer: model.

#include <optional>
#include <string>
#include <string_view>

namespace rss {

// The address of the next cell right of (horizontal) or below an address written without "$"
// and sheet ("AZ12" -> "BA12", "C99" -> "C100"); nullopt when that cell would lie past the
// sheet's last column (XFD) or row (1048576), or the address is none.
std::optional<std::string> NextCellAddress(std::string_view address, bool horizontal);
// True when anything follows the address's leading column letters.
bool HasRowNumber(std::string_view address);
// The address with "$" before the column letters and/or before the row digits.
std::string MakeAbsoluteAddress(std::string_view address, bool absoluteColumn, bool absoluteRow);

}  // namespace rss
