#pragma once
// Text helpers every component of the client uses: the install folder, splitting a line at a
// separator, and the Japanese number, date and time display forms.
//
// Texts are UTF-8. "Trimmed" means without leading and trailing blanks, tabs, carriage returns,
// line feeds, vertical tabs and form feeds. Positions count characters, so a helper never splits
// a multi-byte character. Every function accepts any text and never fails.
//
// Layer: model. Qt-free, built into KXCommonLib-base and tested under the sanitizer build; it
// includes no Qt header and no header of the Qt layer.

#include <string>
#include <string_view>
#include <vector>

// The folder of the running program, without a trailing '/'. Worked out on the first call and
// the same text afterwards (platform::GetAppPath).
const std::string& GetAppPath();

// Appends the pieces of text between occurrences of separator to out, each trimmed. Empty pieces
// between two separators are appended; the rest after the last separator is appended only when it
// is not empty once trimmed. An empty separator appends the trimmed text when it is not empty.
void GetStringParse(std::string_view text, std::string_view separator,
                    std::vector<std::string>& out);

// The trimmed number text with a "," before every third digit left of the decimal point (or of
// the end when there is none); a leading "+" or "-" does not count as a digit. "1234567" gives
// "1,234,567", "-123456.78" gives "-123,456.78", "999" stays.
std::string GetCommaString(std::string_view number);

// A date text yyyymmdd as yyyy/mm/dd (the trimmed text with "/" after its 4th and 6th character).
// A trimmed text shorter than 8 characters cannot be a date and comes back trimmed and unchanged.
std::string GetDateString(std::string_view date);

// A time stamp yyyymmddhhmmss as "yyyy/mm/dd hh:mm:ss": the first 14 characters of the trimmed
// text with "/", "/", " ", ":" and ":" inserted. A trimmed text of 13 characters or fewer comes
// back trimmed and unchanged.
std::string GetDateTimeString(std::string_view timeStamp);

// The text without leading and trailing blanks (the set named above).
std::string_view TrimBlanks(std::string_view text);
