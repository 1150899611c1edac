#pragma once
// The grid's "Excel link" command: the rate server's items are built when they are not yet, the
// rate sheet (RateSheet.h) of the user's products and DDE items is written to the user's folder
// as User/<login id>/RateSheet_<YYYYMMDD_HHMMSS>.xlsx and opened with the desktop's program for
// it. A file that cannot be written is reported with its cause; when no program opens it the
// user is told where the sheet was written (RateSheetSavedText). UI thread only.

#include <functional>
#include <string>

class QWidget;
class CKXDDEServer;

// The text shown when the sheet was written to path but no program opened it.
std::string RateSheetSavedText(const std::string& path);

class CRateSheet {
public:
    // Opens a written sheet; true when a program took it. The desktop's default program unless
    // a test put another in place (empty: the default again). The same opener as the list
    // exports' (WorkbookOpener.h).
    using Opener = std::function<bool(const std::string& path)>;
    static void SetOpener(Opener opener);

    // Writes and opens the sheet; the path written, or empty after a failure (reported to the
    // user, owned by owner). server may be null (no rate server: the sheet holds no values).
    static std::string Create(QWidget* owner, CKXDDEServer* server);
};
