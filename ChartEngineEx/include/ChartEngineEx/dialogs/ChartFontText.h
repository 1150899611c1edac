#pragma once
// The chart's label and text fonts (CHARTLOGFONT, face in CP932) as the font dialog edits them
// (LogicalFont, face in UTF-8), and back. Every field the dialog does not know (width,
// escapement, precisions, quality) keeps its value on the way back.
//
// UI thread only. Layer: view.

#include "ChartEngineEx/records/StyleRecords.h"
#include "platform/ui/LogicalFont.h"

namespace chartpages {

platform::ui::LogicalFont LogicalFontOf(const CHARTLOGFONT& lf);
// The face is cut to the field's room (31 bytes), never inside a character.
void CopyFont(const platform::ui::LogicalFont& font, CHARTLOGFONT& lf);

}  // namespace chartpages
