#pragma once
// The chart log: the text tool's default font and colour, kept once per process and saved in
// "chart.log" under the chart files' folder (ChartFilesFolder).
//
// Rules
// - The font and colour are process-wide: every chart window and every tool holder refers to
//   these two values, not to copies, so a change is seen by all of them. Constructing a chart
//   window sets the font back to its built-in default; the colour keeps its value.
// - The file is shared through a user count: the first CCanvasBase::LoadChartLog reads it, later
//   ones only count, and the CCanvasBase::SaveChartLog that brings the count to 0 writes it.
// - File form: an archive (platform/core/Archive.h) of 16 strings written in text mode: "0", the
//   fourteen numbers of the font ("%d"), the face name (CP932, at most 31 bytes, never cut inside
//   a character) and the colour as a signed number. A first string above 0 refuses the file; a
//   broken file keeps what was read before the break.
// - Chart files live in "chartInfo/" under a data root (the chart screen sets User/<login id>;
//   without one, the install folder): "chartInfo/user/chart.log", "chartInfo/trend/<key>.TND"
//   and "export/" beside it. Files are written to a temporary file and renamed.
// UI thread only.
//
// Layer: model. Qt-free, built into ChartEngineEx-base and tested under the sanitizer build.

#include <cstdint>
#include <string>
#include <string_view>

#include "ChartEngineEx/records/StyleRecords.h"

#pragma GCC visibility push(default)

namespace platform {
class ArchiveReader;
class ArchiveWriter;
}  // namespace platform

// The text tool's font as the chart log starts it: height -15, weight 400, Shift-JIS, output
// precision 3, clip precision 2, quality 1, pitch and family 0x22, face "MS UI Gothic".
CHARTLOGFONT DefaultChartTextFont();

// The process-wide text-tool font, colour (RGB(255, 0, 0) at start) and chart-log user count.
CHARTLOGFONT& ChartTextFont();
COLORREF& ChartTextColour();
int32_t& ChartLogUserCount();

// The font's face name as UTF-8, and the face set from UTF-8: converted to CP932 and cut to 31
// bytes at a character boundary.
std::string ChartFontFaceUtf8(const CHARTLOGFONT& font);
void SetChartFontFace(CHARTLOGFONT& font, std::string_view utf8);

// The 16 strings of the chart log for these values.
void StoreChartLog(platform::ArchiveWriter& archive, const CHARTLOGFONT& font, COLORREF colour);
// Reads the 16 strings into font and colour, each field as soon as it is read; 1 when the whole
// record was read, 0 when the marker refused it (nothing changed) or the data broke off (the
// fields read before the break keep their new values).
int32_t LoadChartLogRecord(platform::ArchiveReader& archive, CHARTLOGFONT& font, COLORREF& colour);

// The folder of the chart files under a data root: <root>/chartInfo.
std::string ChartFilesFolder(const std::string& dataRoot);

#pragma GCC visibility pop
