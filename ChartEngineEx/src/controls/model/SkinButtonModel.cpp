/*
 * Holds the decisions behind a picture button: its state as the mouse moves, which picture to
 * show, how the title splits into two lines and how the picture is stretched. The functions keep
 * no state of their own, so callers store the SkinState that AfterMouseMove returns and pass it to
 * ChooseFace.
 */
#include "ChartEngineEx/controls/SkinButtonModel.h"

#include <algorithm>

using platform::ui::Rect;
using platform::ui::Size;

namespace chart_list {

SkinState AfterMouseMove(SkinState state, bool inside, bool leftButtonDown) {
    if (inside && state == SkinState::Normal)
        return SkinState::Hover;
    if (!inside && leftButtonDown && state == SkinState::Pressed)
        return SkinState::PressedOutside;
    if (inside && leftButtonDown && state == SkinState::PressedOutside)
        return SkinState::Pressed;
    // Other combinations keep the state; in particular, leaving the button does not end Hover
    // here.
    return state;
}

SkinFace ChooseFace(SkinState state, const FaceInputs& in) {
    if (!in.hasNormal)
        return SkinFace::None;
    // Pressed outranks hover, and hover outranks disabled. Selection counts only when a pressed
    // picture exists, while a really pressed button without one shows the normal picture.
    if ((in.selected && in.hasPressed) || state == SkinState::Pressed)
        return in.hasPressed ? SkinFace::Pressed : SkinFace::Normal;
    if ((in.focused && in.hasHover) || state == SkinState::Hover)
        return in.hasHover ? SkinFace::Hover : SkinFace::Normal;
    if (in.disabled)
        return in.hasDisabled ? SkinFace::Disabled : SkinFace::Normal;
    return SkinFace::Normal;
}

TitleLines SplitTitle(std::string_view title) {
    // The search starts at the second character, so a leading backquote stays in the text.
    // "Buy`Now" splits into "Buy" and "Now".
    const std::size_t quote = title.find('`', 1);
    if (title.empty() || quote == std::string_view::npos)
        return {std::string(title), {}, false};
    return {std::string(title.substr(0, quote)), std::string(title.substr(quote + 1)), true};
}

std::array<Rect, 2> TitleLineRects(const Rect& client) {
    Rect r = client;
    r.top += 2;
    // For a client from 0 to 42 the lines cover 2 to 23 and 25 to 42.
    const int32_t h = r.height() / 2;
    return {Rect{r.left, r.top, r.right, r.top + h + 1},
            Rect{r.left, r.top + h + 3, r.right, r.bottom}};
}

std::array<FacePart, 9> NineParts(Size picture, Size client, Margins m) {
    // Limiting both margins to half of the smaller size keeps the middle part from turning
    // negative. Margins of 6 in an 8 pixel client become 4 and 4, leaving an empty middle. Sizes
    // must not be negative, as std::clamp needs its bounds in order.
    const auto cut = [](int32_t& a, int32_t& b, int32_t room) {
        a = std::clamp(a, 0, room / 2);
        b = std::clamp(b, 0, room / 2);
    };
    Margins pm = m;
    cut(pm.left, pm.right, std::min(picture.cx, client.cx));
    cut(pm.top, pm.bottom, std::min(picture.cy, client.cy));
    const int32_t sx[4] = {0, pm.left, picture.cx - pm.right, picture.cx};
    const int32_t sy[4] = {0, pm.top, picture.cy - pm.bottom, picture.cy};
    const int32_t dx[4] = {0, pm.left, client.cx - pm.right, client.cx};
    const int32_t dy[4] = {0, pm.top, client.cy - pm.bottom, client.cy};
    std::array<FacePart, 9> parts;
    for (int32_t row = 0; row < 3; ++row)
        for (int32_t col = 0; col < 3; ++col)
            parts[static_cast<std::size_t>(row * 3 + col)] = {
                Rect{sx[col], sy[row], sx[col + 1], sy[row + 1]},
                Rect{dx[col], dy[row], dx[col + 1], dy[row + 1]}};
    return parts;
}

// Names that differ only in the case of ASCII letters share one key.
std::string CacheKey(std::string_view fileName) {
    std::string key(fileName);
    for (char& c : key)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return key;
}

}  // namespace chart_list
