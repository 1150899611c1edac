#pragma once
// A grid environment for tests and benchmarks that run without the theme manager: colour index
// n is the colour n, fonts are 9-point DejaVu Sans with 14-pixel text, every font rate is 1 and
// there are no pictures. A caller that needs other colours, rates or pictures sets that member
// of the returned environment.
//
// Layer: Qt (KXGridEx).

#include <string>

#include "KXGridEx/grid/CKXGrid.h"

namespace kxtest {

inline GridEnvironment PlainGridEnvironment() {
    GridEnvironment env;
    env.color = [](int index, int) { return static_cast<platform::ui::ColorRef>(index); };
    env.font = [](int) { return platform::ui::LogicalFont::fromPoints("DejaVu Sans", 9); };
    env.textHeight = [](int) { return 14; };
    env.fontRate = [](int) { return 1.0; };
    env.image = [](int) { return nullptr; };
    env.flagImage = [](const std::string&) { return nullptr; };
    return env;
}

}  // namespace kxtest
