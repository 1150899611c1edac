#pragma once
// Which installed family draws each face name the system asks for.
//
// The data files and screens name the faces of the Windows design's Japanese desktop. Those faces
// are not on a Linux machine, so every name goes through one fixed table: the Japanese UI faces
// to IPAPGothic (proportional) or IPAGothic (fixed pitch) from fonts-ipafont-gothic, the Latin
// faces to DejaVu Sans (DejaVu Sans Mono for the fixed-pitch ones) from fonts-dejavu-core. A name
// the table lacks is Japanese when its character set is Shift-JIS or the name is empty, Latin
// otherwise, and takes that script's fixed family when it asks for fixed pitch, else the
// proportional one (the Windows font mapper's "Swiss" fallback). The table is the same on every
// machine; the Qt side registers it with Qt's font database at start-up
// (RegisterFaceSubstitutions).

#include <cstdint>
#include <span>
#include <string_view>

namespace platform::ui {

inline constexpr std::string_view kFamilyJapaneseProportional = "IPAPGothic";
inline constexpr std::string_view kFamilyJapaneseFixed = "IPAGothic";
inline constexpr std::string_view kFamilyLatin = "DejaVu Sans";
inline constexpr std::string_view kFamilyLatinFixed = "DejaVu Sans Mono";

struct FaceSubstitute {
    std::string_view face;    // as the data names it
    std::string_view family;  // installed family that draws it
};

// True when two face names are the same: ASCII letters compare without regard to case (as face
// names do on the Windows design), other bytes exactly.
bool SameFaceName(std::string_view a, std::string_view b);

// Every face name with a fixed substitute.
std::span<const FaceSubstitute> FaceSubstitutionTable();

// The installed family for a face (names compared with SameFaceName). charSet and pitchAndFamily
// (LogicalFont.h) decide for names the table lacks.
std::string_view SubstituteFace(std::string_view face, uint8_t charSet, uint8_t pitchAndFamily);

}  // namespace platform::ui
