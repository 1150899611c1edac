#pragma once

#include <string>

class CKXTabCtrl;
class QWidget;

namespace kxframes {

// Gives an inside screen frame its tab (the title, at the end), selected when asked; nothing
// without a tab control.
void AddScreenTab(CKXTabCtrl* tabs, QWidget* frame, const std::string& title, bool select);

}  // namespace kxframes
