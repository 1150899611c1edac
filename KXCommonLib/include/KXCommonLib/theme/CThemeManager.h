#pragma once
// The theme manager: every colour and every themed picture of the program's windows comes from
// here. A colour is named by its colour index and has one value per theme; a picture is named by
// its image index and is read from a bitmap file, shared by all themes (Image/) or taken from the
// current theme's folder (Image/<theme>/). The tables are Data/ColorInfo.dat and
// Data/ImageInfo.dat under the install folder (ThemeTables.h gives their format).
//
// Switching themes is the host's three steps: ChangeTheme, ChangeThemeImage with the same theme,
// then the theme message (WM_USER+2521) to the windows. The manager itself sends nothing.
//
// One instance per process, made on first use by ThemeManager() (the colour table is read then;
// no pictures exist before the first ChangeThemeImage) and kept until the process ends. A data
// file that cannot be read is reported with an OK box ("ColorInfo.dat ファイルオープンエラー",
// "ImageInfo.dat ファイルオープンエラー") and leaves its table empty: colours read 0, pictures
// null. The box is shown after the paint when the manager is made inside one. UI thread only.
//
// Layer: Qt. Built into KXCommonLib over Qt Widgets; model code never includes it.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "KXCommonLib/messages/KXMessageNumbers.h"
#include "KXCommonLib/theme/ThemeTables.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Geometry.h"

using ThemeImage = std::shared_ptr<const platform::ui::Bitmap>;

class CThemeManager {
public:
    // Reads appPath/Data/ColorInfo.dat. The process-wide instance uses GetAppPath().
    explicit CThemeManager(std::string appPath);
    CThemeManager(const CThemeManager&) = delete;
    CThemeManager& operator=(const CThemeManager&) = delete;

    // The colour of the index in the theme (-1: the current theme); 0 (black) when the index is
    // not in the table, or the theme is past the colours its line gives.
    ThemeColor GetColor(int32_t colorIndex, int32_t theme = -1) const;
    // Makes the theme current; nothing is reloaded or redrawn.
    void ChangeTheme(int32_t theme) { currentTheme_ = theme; }
    int32_t GetCurrentTheme() const { return currentTheme_; }
    // Drops every picture entry and reads Data/ImageInfo.dat again, loading themed pictures from
    // the given theme's folder. Pictures handed out earlier stay valid for their holders.
    void ChangeThemeImage(int32_t theme);

    // The picture; null when the index is not in the table or its file did not load.
    ThemeImage GetImageHandle(int32_t imageIndex) const;
    // Its size; (0, 0) when there is no picture.
    platform::ui::Size GetImageSize(int32_t imageIndex) const;
    // The picture whose key equals the currency pair exactly ("USD/JPY"); null when none.
    ThemeImage GetImageHandleForCurrency(std::string_view currencyPair) const;
    // The full path of the picture's file in the current theme: appPath/Image/<current theme>/file
    // for a themed entry, appPath/Image/file otherwise; empty when the index is not in the table.
    std::string GetFileName(int32_t imageIndex) const;
    // "/Image/<theme>/", relative to the install folder.
    static std::string GetImageFolder(int32_t theme);

private:
    void ReadColorInfo();
    void ReadImageInfo(int32_t theme);

    std::string appPath_;
    int32_t currentTheme_ = 0;
    ColorInfoTable colors_;
    ImageInfoTable images_;
    std::map<int32_t, ThemeImage> bitmaps_;
};

// The process-wide theme manager, made (and its colour table read) on the first call.
CThemeManager* ThemeManager();
