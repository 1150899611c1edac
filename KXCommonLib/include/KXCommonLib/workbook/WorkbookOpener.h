#pragma once
// Opening a written workbook with the desktop's program for it: the rate sheet and the list
// exports hand their file over here, so one place decides how it is opened and tests put a
// recorder in its place. UI thread only.
//
// Layer: Qt. Built into KXCommonLib over Qt Widgets; model code never includes it.

#include <functional>
#include <string>

#pragma GCC visibility push(default)

// Opens the file; true when a program took it.
using WorkbookOpener = std::function<bool(const std::string& path)>;

// Puts another opener in place of the desktop's (tests); an empty one restores the desktop's.
void SetWorkbookOpener(WorkbookOpener opener);

// Opens the written workbook with the current opener; true when a program took it.
bool OpenWorkbook(const std::string& path);

#pragma GCC visibility pop
