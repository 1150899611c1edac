#pragma once
// The skinned bar button without its window: the mouse state machine, which face a state
// shows, how a title splits into lines, and the nine parts a stretched face is composed of.
//
// States: 5 normal, 2 hover, 1 pressed, 4 pressed with the pointer outside, 0 released.
//
// Layer: model. Qt-free.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ui/Geometry.h"

#pragma GCC visibility push(default)

namespace chart_list {

enum class SkinState : int32_t {
    Released = 0,
    Pressed = 1,
    Hover = 2,
    PressedOutside = 4,
    Normal = 5
};
enum class SkinFace : int32_t { None, Normal, Pressed, Hover, Disabled };

// The state after a mouse move; unchanged when the move changes nothing.
SkinState AfterMouseMove(SkinState state, bool inside, bool leftButtonDown);

struct FaceInputs {
    bool hasNormal = false;
    bool hasPressed = false;
    bool hasHover = false;
    bool hasDisabled = false;
    bool selected = false;  // the item is drawn selected (held down)
    bool focused = false;
    bool disabled = false;
};
SkinFace ChooseFace(SkinState state, const FaceInputs& in);

// A title with a back-quote at position 1 or later is two lines (before and after it).
struct TitleLines {
    std::string first;
    std::string second;
    bool twoLines = false;
};
TitleLines SplitTitle(std::string_view title);
// The rectangles of the two lines in client.
std::array<platform::ui::Rect, 2> TitleLineRects(const platform::ui::Rect& client);

// One part of a stretched face: from source rectangle to destination rectangle.
struct FacePart {
    platform::ui::Rect source;
    platform::ui::Rect dest;
};
struct Margins {
    int32_t left = 6, top = 6, right = 6, bottom = 6;
};
// Corners at natural size, edges stretched along their length, the centre both ways. Margins
// larger than the picture or the client are cut to half of them.
std::array<FacePart, 9> NineParts(platform::ui::Size picture, platform::ui::Size client,
                                  Margins margins);

// The cache key of a file name: lower-cased ASCII letters.
std::string CacheKey(std::string_view fileName);

}  // namespace chart_list

#pragma GCC visibility pop
