// The colour and picture tables the program ships (resources/Data) hold every index the screens,
// frames, grids and controls ask for, in both themes, and every picture they name exists.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "KXCommonLib/theme/ThemeTables.h"

namespace {

namespace fs = std::filesystem;

constexpr int kThemeCount = 2;  // 0 "ブラック", 1 "シルバー"

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<int> Range(int first, int last) {
    std::vector<int> out;
    for (int i = first; i <= last; ++i)
        out.push_back(i);
    return out;
}

// Colour indexes read by the frames, forms, controls, grids, screens, the chart screen and the
// settings pages, with what reads them.
std::vector<int> RequiredColorIndexes() {
    std::vector<int> required = {
        11,  12,                          // form and toolbar backgrounds
        14,  15,                          // edit fields
        16,  17,  18,  19,  20,  29, 30,  // values, labels, strips, notes
        21,  23,                          // button text and hover text
        24,  25,  26,  27,  28,           // price directions and their flash backgrounds
        91,  93,  94,  95,  96,  97,      // settings pages, rate panel, board
        133,                              // board changed text
        181, 182, 183, 186, 187,          // buy, sell, total, negative, positive
        189, 190, 191, 192,               // side backgrounds
        193,                              // text on the warning colour
        236, 237, 238,                    // caption text, button border
    };
    for (const auto& range : {Range(32, 41),       // chart scales, grid lines, data window
                              Range(81, 88),       // tabs
                              Range(101, 128),     // grid defaults, signs, blink, selection
                              Range(131, 132),     // body cell borders
                              Range(141, 152),     // table label and value cells
                              Range(201, 232)}) {  // frame borders, active and inactive (+16)
        required.insert(required.end(), range.begin(), range.end());
    }
    return required;
}

std::vector<int> RequiredImageIndexes() {
    std::vector<int> required = {100, 101, 102, 103, 104, 105, 106,  107,  109, 110,
                                 112, 120, 121, 122, 206, 207, 1010, 1012, 1013};
    for (const auto& range : {Range(1, 30),        // caption pieces, caption buttons, frame icon
                              Range(131, 142),     // order entry price buttons, 3 per font entry
                              Range(380, 383),     // spread, one per font entry
                              Range(400, 415)}) {  // position bar, 4 per font entry
        required.insert(required.end(), range.begin(), range.end());
    }
    for (int f = 0; f < 4; ++f) {
        for (int i = 301; i <= 312; ++i)
            required.push_back(20 * f + i);  // rate panel cards
    }
    return required;
}

TEST(ShippedThemeData, ColorInfoHasEveryIndexInBothThemes) {
    const fs::path file = fs::path(KX_RESOURCES_DIR) / "Data" / "ColorInfo.dat";
    ASSERT_TRUE(fs::exists(file)) << file;
    ColorInfoTable table;
    table.Parse(ReadFile(file));
    for (int index : RequiredColorIndexes()) {
        const ColorInfoTable::Entry* entry = table.Find(index);
        ASSERT_NE(nullptr, entry) << "colour index " << index << " missing";
        EXPECT_EQ(static_cast<std::size_t>(kThemeCount), entry->colors.size())
            << "colour index " << index;
    }
    // The two themes differ where it shows: the form background and the frame.
    for (int index : {11, 201, 236}) {
        EXPECT_NE(table.GetColor(index, 0), table.GetColor(index, 1)) << index;
    }
}

TEST(ShippedThemeData, ImageInfoNamesPicturesThatExistForEveryTheme) {
    const fs::path resources(KX_RESOURCES_DIR);
    ImageInfoTable table;
    table.Parse(ReadFile(resources / "Data" / "ImageInfo.dat"));
    for (int index : RequiredImageIndexes())
        EXPECT_NE(nullptr, table.Find(index)) << "image index " << index << " missing";
    for (const auto& [index, entry] : table.entries()) {
        for (int theme = 0; theme < (entry.themed ? kThemeCount : 1); ++theme) {
            const fs::path path = ImageInfoTable::PathOf(entry, resources.string(), theme);
            EXPECT_TRUE(fs::is_regular_file(path)) << "image " << index << ": " << path;
        }
    }
    // A flag for every pair whose prices the panels split specially, and the common ones.
    for (const char* pair : {"USD/JPY", "EUR/JPY", "AUD/JPY", "GBP/JPY", "USK/JPY", "EUK/JPY",
                             "AUK/JPY", "GBK/JPY", "CNH/JPY", "EUR/USD", "INR/JPY", "KRW/JPY"}) {
        EXPECT_NE(nullptr, table.FindByKey(pair)) << pair;
    }
    EXPECT_TRUE(fs::is_regular_file(resources / "Image" / "varenda.ico"));
}

}  // namespace
