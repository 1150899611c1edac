#pragma once
// Whether the program still shows a dialog the user has to close.

// True when a top-level dialog of the program (a modal dialog, a message box) is visible.
bool IsAnyDialogVisible();
