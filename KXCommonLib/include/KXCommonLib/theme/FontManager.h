#pragma once
// The font manager: the small list of font sizes the user chooses from for every screen.
//
// It reads Data/FontInfo.dat (FontTable.h) once, makes a regular and a bold font object for each
// entry, remembers the current entry, and tells callers how much larger or smaller an entry is
// than the reference entry 2, by which screens, frames and grids scale their layouts. Font
// objects are made once, when the file is read; queries never make fonts. Nothing is broadcast
// when the current entry changes: the caller tells the screens.
//
// Entries are numbered 0 .. GetCount() - 1 in file order; -1 stands for the current entry. An
// entry outside that range has no font (null) and no height (0). Without a reference entry (a
// file of fewer than three accepted lines, or no file) every ratio is 1.0, so layouts stay at
// their design size.
//
// UI thread only; one instance per process, made on first use by FontManager().
//
// Layer: Qt. Built into KXCommonLib over Qt Widgets; model code never includes it.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KXCommonLib/theme/FontTable.h"
#include "platform/ui/Font.h"

// One font entry.
class CFontData {
public:
    std::unique_ptr<platform::ui::Font> font;  // owned by the entry
    std::string faceName;
    std::string label;
    int pointSize = 9;
    bool bold = false;
    bool italic = false;     // always off for entries from the file
    bool underline = false;  // always off for entries from the file
};

// Called with the message when the font file cannot be read.
using FontFileErrorHandler = std::function<void(const std::string& message)>;

// The program's report of an unreadable font file: an OK box with the message, shown after the
// paint when the manager is made during one (platform/ui/PaintTracking.h).
void ShowFontFileError(const std::string& message);

class CFontManager {
public:
    // The process's instance (set by FontManager()).
    static CFontManager* m_pFontManager;

    // Reads the font file at fontInfoPath; when it cannot be read, calls onFileError with
    // "FontInfo.dat ファイルオープンエラー" and keeps no entries.
    explicit CFontManager(const std::string& fontInfoPath,
                          const FontFileErrorHandler& onFileError = ShowFontFileError);
    CFontManager(const CFontManager&) = delete;
    CFontManager& operator=(const CFontManager&) = delete;

    int GetCount() const { return static_cast<int>(m_regularFonts.size()); }
    // The regular entries in file order.
    const std::vector<std::unique_ptr<CFontData>>& GetFontList() const { return m_regularFonts; }
    int GetCurFontIndex() const { return m_curFontIndex; }

    // The regular (weight 400) or bold (700) font object of the entry; null outside the list.
    const platform::ui::Font* GetFontObject(int entry = -1) const;
    const platform::ui::Font* GetBoldFontObject(int entry = -1) const;
    // Character height plus external leading of the entry's regular font on the screen; 0
    // outside the list.
    int GetFontTmHeight(int entry = -1) const;
    // The same for the reference entry 2 (0 when there is none).
    int GetDefaultFontTmHeight() const;
    // -1: the stored current ratio (two decimals). Otherwise height(entry) / height(2), not
    // rounded (0.0 for an entry outside the list; 1.0 without a reference entry).
    double GetFontRate(int entry = -1) const;
    // Makes the entry current and stores its ratio to entry 2 rounded to two decimals. An entry
    // outside the list changes nothing: the current entry keeps its font and ratio.
    void ChangeFont(int entry);

private:
    bool ReadFontInfo(const std::string& path);
    static std::unique_ptr<CFontData> MakeFontData(const FontInfoLine& line, bool bold);
    // Logical height of a size in points at the screen's 96 dpi: -(points * 96 / 72), rounded.
    static int GetFontHeightFromPoint(int points);
    const CFontData* EntryOf(const std::vector<std::unique_ptr<CFontData>>& list, int entry) const;

    std::vector<std::unique_ptr<CFontData>> m_regularFonts;
    std::vector<std::unique_ptr<CFontData>> m_boldFonts;  // parallel to m_regularFonts
    int m_curFontIndex = kReferenceFontEntry;
    double m_curFontRate = 1.0;
};

// The process's font manager, made (and Data/FontInfo.dat read) on first call; never destroyed
// before exit. A file error is shown with ShowFontFileError.
CFontManager* FontManager();
