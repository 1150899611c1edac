#pragma once
// A font as the system describes one: a logical height in pixels, a weight, style flags and a face
// name. The face is the name the data files and screens ask for ("MS UI Gothic", "メイリオ");
// FaceSubstitution.h says which installed family draws it.
//
// Height: negative = character height (the em size) in pixels; positive = cell height (ascent +
// descent) in pixels; 0 = the default size, a 12-pixel em. Sizes in points convert at the fixed
// 96 dpi of the UI layer, never at the screen's real resolution, so layouts are the same on every
// machine.

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::ui {

// Pixels per inch on both axes, on every machine.
inline constexpr int32_t kScreenDpi = 96;

// Weights on the usual 100..900 scale; 0 means "normal".
inline constexpr int32_t kWeightNormal = 400;
inline constexpr int32_t kWeightBold = 700;

// Character sets the data name; they select nothing here (the substitute families cover both
// scripts) but are kept so a font reads back as it was asked for.
inline constexpr uint8_t kCharSetAnsi = 0;
inline constexpr uint8_t kCharSetDefault = 1;
inline constexpr uint8_t kCharSetShiftJis = 128;

// Pitch and family byte: low bits pitch, high bits family.
inline constexpr uint8_t kPitchDefault = 0x00;
inline constexpr uint8_t kPitchFixed = 0x01;
inline constexpr uint8_t kPitchVariable = 0x02;
inline constexpr uint8_t kFamilySwiss = 0x20;
inline constexpr uint8_t kFamilyModern = 0x30;

// The em size in pixels of a size in points: points * 96 / 72 with rounding multiply-divide
// (9 pt -> 12 px, 8 pt -> 11 px, 6 pt -> 8 px).
int32_t PointsToPixels(int32_t points);

// The logical height of a font of that many points: -PointsToPixels(points).
int32_t FontHeightFromPoints(int32_t points);

struct LogicalFont {
    int32_t height = 0;
    int32_t weight = kWeightNormal;
    bool italic = false;
    bool underline = false;
    uint8_t charSet = kCharSetDefault;
    uint8_t pitchAndFamily = kPitchDefault;
    std::string face;

    // A font of the given size in points (negative height), normal weight.
    static LogicalFont fromPoints(std::string face, int32_t points, int32_t weight = kWeightNormal);

    friend bool operator==(const LogicalFont&, const LogicalFont&) = default;
};

struct LogicalFontHash {
    std::size_t operator()(const LogicalFont& font) const noexcept;
};

}  // namespace platform::ui
