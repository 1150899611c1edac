/*
 * Builds the fonts listed in a data file and keeps track of the selected one. Every usable line
 * yields a regular and a bold font at the same position of two parallel lists, and that position
 * is the entry number the methods take. ChangeFont stores the selected entry with its size ratio
 * to the reference entry and passes the point sizes on to the dialog templates. Lookups with -1
 * use that stored selection.
 */
#include "KXCommonLib/theme/FontManager.h"

#include "KXCommonLib/text/KXCommonUtil.h"
#include "platform/core/Files.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/LogicalFont.h"
#include "platform/ui/MessageBox.h"

CFontManager* CFontManager::m_pFontManager = nullptr;

namespace {

constexpr const char* kFileErrorText = "FontInfo.dat ファイルオープンエラー";

}  // namespace

void ShowFontFileError(const std::string& message) {
    platform::ui::ShowMessageBoxAfterPaint(nullptr, message, "", platform::ui::kMessageBoxOk);
}

CFontManager::CFontManager(const std::string& fontInfoPath,
                           const FontFileErrorHandler& onFileError) {
    // The handler may be empty; a failed read then goes untold, and the lists stay empty.
    if (!ReadFontInfo(fontInfoPath) && onFileError) {
        onFileError(kFileErrorText);
    }
}

bool CFontManager::ReadFontInfo(const std::string& path) {
    const platform::Result<std::string> text =
        platform::ReadFileLimited(path, platform::kMaxDataFileBytes);
    if (!text) {
        return false;
    }
    // The two lists must grow together, since one entry number is used for both. A readable file
    // without usable lines still counts as success.
    for (const FontInfoLine& line : ParseFontInfo(*text)) {
        m_regularFonts.push_back(MakeFontData(line, false));
        m_boldFonts.push_back(MakeFontData(line, true));
    }
    return true;
}

std::unique_ptr<CFontData> CFontManager::MakeFontData(const FontInfoLine& line, bool bold) {
    auto data = std::make_unique<CFontData>();
    data->faceName = line.faceName;
    data->label = line.label;
    data->pointSize = line.pointSize;
    data->bold = bold;
    platform::ui::LogicalFont logical;
    logical.height = GetFontHeightFromPoint(line.pointSize);
    logical.weight = bold ? platform::ui::kWeightBold : platform::ui::kWeightNormal;
    // Italic and underline are not part of the file line, so they come from the defaults of
    // CFontData.
    logical.italic = data->italic;
    logical.underline = data->underline;
    logical.charSet = platform::ui::kCharSetShiftJis;
    logical.pitchAndFamily = platform::ui::kFamilySwiss | platform::ui::kPitchDefault;
    logical.face = line.faceName;
    data->font = std::make_unique<platform::ui::Font>(std::move(logical));
    return data;
}

int CFontManager::GetFontHeightFromPoint(int points) {
    return platform::ui::FontHeightFromPoints(points);
}

// Resolves -1 to the selected entry before the range check, so an empty list gives null even for
// the selection. The callers pass that null on or turn it into a height of 0.
const CFontData* CFontManager::EntryOf(const std::vector<std::unique_ptr<CFontData>>& list,
                                       int entry) const {
    if (entry == -1) {
        entry = m_curFontIndex;
    }
    if (entry < 0 || entry >= static_cast<int>(list.size())) {
        return nullptr;
    }
    return list[static_cast<std::size_t>(entry)].get();
}

const platform::ui::Font* CFontManager::GetFontObject(int entry) const {
    const CFontData* data = EntryOf(m_regularFonts, entry);
    return data != nullptr ? data->font.get() : nullptr;
}

const platform::ui::Font* CFontManager::GetBoldFontObject(int entry) const {
    const CFontData* data = EntryOf(m_boldFonts, entry);
    return data != nullptr ? data->font.get() : nullptr;
}

int CFontManager::GetFontTmHeight(int entry) const {
    const platform::ui::Font* font = GetFontObject(entry);
    if (font == nullptr) {
        return 0;
    }
    const platform::ui::TextMetrics& metrics = font->metrics();
    // The external leading is added, so this is the distance from one text line to the next rather
    // than the bare character height.
    return metrics.height + metrics.externalLeading;
}

int CFontManager::GetDefaultFontTmHeight() const {
    return GetFontTmHeight(kReferenceFontEntry);
}

// For -1 this is the stored ratio, already rounded to two decimals; for an explicit entry it is
// computed afresh and unrounded. Line heights of 18 against a reference of 15 give 1.2.
double CFontManager::GetFontRate(int entry) const {
    if (entry == -1) {
        return m_curFontRate;
    }
    return FontHeightRatio(GetFontTmHeight(entry), GetDefaultFontTmHeight());
}

// An entry out of range, -1 included, leaves the selection and the templates unchanged.
void CFontManager::ChangeFont(int entry) {
    if (entry < 0 || entry >= GetCount()) {
        return;
    }
    m_curFontIndex = entry;
    m_curFontRate = RoundFontRatio(GetFontRate(entry));
    // The dialogs built from templates that follow the font size take the entry's size against
    // the reference entry's.
    if (const CFontData* reference = EntryOf(m_regularFonts, kReferenceFontEntry))
        platform::ui::SetTemplateFontSize(
            m_regularFonts[static_cast<std::size_t>(entry)]->pointSize, reference->pointSize);
}

CFontManager* FontManager() {
    // The instance is built only if the pointer is still null, so a manager put there earlier is
    // the one returned.
    if (CFontManager::m_pFontManager == nullptr) {
        static CFontManager instance(GetAppPath() + "/Data/FontInfo.dat");
        CFontManager::m_pFontManager = &instance;
    }
    return CFontManager::m_pFontManager;
}
