/*
 * Serves theme colours and bitmaps described by two data files below the application path. The
 * constructor reads the colours of all themes at once, whereas ChangeThemeImage fills the image
 * table and the bitmaps for a single theme. Image lookups by index go straight to the bitmap map;
 * those by key find the index in the table first. Unknown entries give a null image, an empty size
 * or an empty name.
 */
#include "KXCommonLib/theme/CThemeManager.h"

#include <optional>

#include "KXCommonLib/text/KXCommonUtil.h"
#include "platform/core/Files.h"
#include "platform/ui/MessageBox.h"

namespace {

// An unreadable data file is told with an OK box; made inside a paint, the box comes after it.
void ReportOpenError(std::string_view fileName) {
    platform::ui::ShowMessageBoxAfterPaint(nullptr,
                                           std::string(fileName) + " ファイルオープンエラー", "",
                                           platform::ui::kMessageBoxOk);
}

}  // namespace

CThemeManager::CThemeManager(std::string appPath) : appPath_(std::move(appPath)) {
    ReadColorInfo();
}

void CThemeManager::ReadColorInfo() {
    const platform::Result<std::string> text =
        platform::ReadFileLimited(appPath_ + "/Data/ColorInfo.dat", platform::kMaxDataFileBytes);
    // After a failed read the box is the only sign of trouble; construction still completes, and
    // the colour table stays as it was.
    if (!text) {
        ReportOpenError("ColorInfo.dat");
        return;
    }
    colors_.Parse(*text);
}

void CThemeManager::ReadImageInfo(int32_t theme) {
    const platform::Result<std::string> text =
        platform::ReadFileLimited(appPath_ + "/Data/ImageInfo.dat", platform::kMaxDataFileBytes);
    if (!text) {
        ReportOpenError("ImageInfo.dat");
        return;
    }
    images_.Parse(*text);
    // Bitmaps are loaded up front under their table index, so later lookups, such as those made
    // while painting, read no files.
    for (const auto& [index, entry] : images_.entries())
        bitmaps_[index] =
            platform::ui::Bitmap::load(ImageInfoTable::PathOf(entry, appPath_, theme));
}

// A theme of -1 means the current one. Other values go to the table unchanged, which answers 0 for
// a theme or index it does not have.
ThemeColor CThemeManager::GetColor(int32_t colorIndex, int32_t theme) const {
    return colors_.GetColor(colorIndex, theme == -1 ? currentTheme_ : theme);
}

void CThemeManager::ChangeThemeImage(int32_t theme) {
    // Both are emptied before reading, so an image of the old theme cannot survive under an index;
    // if the file cannot be read, they stay empty.
    images_.Clear();
    bitmaps_.clear();
    ReadImageInfo(theme);
}

ThemeImage CThemeManager::GetImageHandle(int32_t imageIndex) const {
    const auto found = bitmaps_.find(imageIndex);
    return found == bitmaps_.end() ? nullptr : found->second;
}

platform::ui::Size CThemeManager::GetImageSize(int32_t imageIndex) const {
    const ThemeImage image = GetImageHandle(imageIndex);
    return image ? image->size() : platform::ui::Size{};
}

ThemeImage CThemeManager::GetImageHandleForCurrency(std::string_view currencyPair) const {
    const ImageInfoTable::Entry* entry = images_.FindByKey(currencyPair);
    return entry ? GetImageHandle(entry->index) : nullptr;
}

std::string CThemeManager::GetFileName(int32_t imageIndex) const {
    const ImageInfoTable::Entry* entry = images_.Find(imageIndex);
    return entry ? ImageInfoTable::PathOf(*entry, appPath_, currentTheme_) : std::string();
}

std::string CThemeManager::GetImageFolder(int32_t theme) {
    return ImageInfoTable::ThemeFolder(theme);
}

CThemeManager* ThemeManager() {
    // Made on first use and kept until the process ends.
    static std::unique_ptr<CThemeManager> instance;
    if (!instance)
        instance = std::make_unique<CThemeManager>(GetAppPath());
    return instance.get();
}
