#include "platform/ui/FaceSubstitution.h"

#include <array>

#include "platform/ui/LogicalFont.h"

namespace platform::ui {

namespace {

constexpr std::array kTable{
    // Japanese proportional UI faces.
    FaceSubstitute{"MS UI Gothic", kFamilyJapaneseProportional},
    FaceSubstitute{"ＭＳ Ｐゴシック", kFamilyJapaneseProportional},
    FaceSubstitute{"MS PGothic", kFamilyJapaneseProportional},
    FaceSubstitute{"メイリオ", kFamilyJapaneseProportional},
    FaceSubstitute{"Meiryo", kFamilyJapaneseProportional},
    FaceSubstitute{"Meiryo UI", kFamilyJapaneseProportional},
    // The dialog alias and the stock system font resolve to the Japanese UI face on the
    // Japanese desktop the system was designed for.
    FaceSubstitute{"MS Shell Dlg", kFamilyJapaneseProportional},
    FaceSubstitute{"MS Shell Dlg 2", kFamilyJapaneseProportional},
    FaceSubstitute{"System", kFamilyJapaneseProportional},
    // The chart's Korean-named label face is drawn by the Japanese family, which covers its
    // Latin digits and labels.
    FaceSubstitute{"굴림", kFamilyJapaneseProportional},
    // Japanese fixed-pitch faces.
    FaceSubstitute{"ＭＳ ゴシック", kFamilyJapaneseFixed},
    FaceSubstitute{"MS Gothic", kFamilyJapaneseFixed},
    // Latin faces.
    FaceSubstitute{"Arial", kFamilyLatin},
    FaceSubstitute{"Tahoma", kFamilyLatin},
    FaceSubstitute{"Verdana", kFamilyLatin},
    FaceSubstitute{"MS Sans Serif", kFamilyLatin},
    FaceSubstitute{"Microsoft Sans Serif", kFamilyLatin},
    FaceSubstitute{"Segoe UI", kFamilyLatin},
    FaceSubstitute{"VIVadi", kFamilyLatin},
    FaceSubstitute{"Courier New", kFamilyLatinFixed},
};

char FoldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool SameFaceName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldAscii(a[i]) != FoldAscii(b[i])) {
            return false;
        }
    }
    return true;
}

std::span<const FaceSubstitute> FaceSubstitutionTable() {
    return kTable;
}

std::string_view SubstituteFace(std::string_view face, uint8_t charSet, uint8_t pitchAndFamily) {
    for (const FaceSubstitute& entry : kTable) {
        if (SameFaceName(entry.face, face)) {
            return entry.family;
        }
    }
    const bool japanese = face.empty() || charSet == kCharSetShiftJis;
    if ((pitchAndFamily & 0x03) == kPitchFixed) {
        return japanese ? kFamilyJapaneseFixed : kFamilyLatinFixed;
    }
    return japanese ? kFamilyJapaneseProportional : kFamilyLatin;
}

}  // namespace platform::ui
