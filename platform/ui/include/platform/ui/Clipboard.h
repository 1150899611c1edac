#pragma once
// Text on the clipboard, as UTF-8. UI thread only; needs the GUI application.

#include <string>
#include <string_view>

namespace platform::ui {

// The clipboard's text; empty when it holds no text.
std::string GetClipboardText();
void SetClipboardText(std::string_view utf8);

}  // namespace platform::ui
