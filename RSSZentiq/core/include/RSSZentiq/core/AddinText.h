#pragma once
// Text and path helpers of the add-in process: its folder, dates, mid prices, the spin steps of
// the input dialogs' price and amount fields, and the splitting of data-file lines.
//
// Texts are UTF-8. Numbers are read and written with a dot (LC_NUMERIC stays "C"). Every helper
// accepts any text and never fails; a result the input cannot give is an empty text.
//
// Layer: Qt-free (RSSZentiq-core).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rss {

class CMasterManager;

// The add-in's own folder, the install's RSS/ folder, with its trailing '/': the base of the
// add-in's files (DataDictionary.dat, the function list, pictures). Worked out on the first call
// from the program's folder (GetAppPath) and the same text afterwards.
const std::string& GetAddInPath();

// The trimmed text with "/" inserted before its 5th character and then before the 8th character
// of the result ("20260102" gives "2026/01/02"). A shorter text gets a slash only where a
// character follows it ("202601" gives "2026/01"); the text is not checked.
std::string FormatDateText(std::string_view date);

// The mid price of a bid and an ask of the symbol, with one decimal more than the symbol's
// prices (bid 150.123 and ask 150.126 of a 3-decimal pair give "150.1245"), computed exactly.
// A bid that reads as 0 gives the ask text unchanged, an ask that reads as 0 the bid text. Empty
// when the master data does not know the symbol (or counts it as unknown) or a price is too
// large to be one.
std::string GetMidPriceText(const CMasterManager& master, std::string_view symbol,
                            std::string_view bid, std::string_view ask);

// The next text of an input dialog's price field after one click of its spin button: delta 0 or
// more steps up, a negative delta down.
// - Symbol known: by the symbol's tick, kept within the price range of its decimals (2: 0.01 to
//   99999.99, 3: 0.001 to 9999.999, else 0.0001 to 999.9999); a price at 0 or below stays on a
//   step down; written with the symbol's decimals.
// - Symbol unknown: by one unit of the last decimal the text shows (1 without a point), written
//   with as many decimals; the text stays as it is when the new one is longer than textLimit
//   bytes.
std::string GetSpinPriceText(const CMasterManager& master, std::string_view symbol,
                             std::string_view text, int32_t delta, std::size_t textLimit);

// The next text of an amount field: the integer value of the text (0 when it is none) plus or
// minus 1, kept within 1 to 99999.
std::string GetSpinAmountText(std::string_view text, int32_t delta);

// Appends to out the trimmed pieces of text between occurrences of separator: empty pieces
// between two separators too, the rest after the last one only when it is not empty.
void SplitString(std::string_view text, std::string_view separator, std::vector<std::string>& out);

// The texts are equal when ASCII letters are compared ignoring their case (other bytes as they
// are).
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

// A decimal text's value as the C library reads a 64-bit integer: leading blanks, one sign and
// digits, up to the first other character; 0 when there are none; held to the 64-bit range.
int64_t TextToInt64(std::string_view text);

}  // namespace rss
