#pragma once
// The search row of a list screen: a background strip that carries the "From" and "To" date
// pickers, the search button in the dialog buttons' look, and the label that tells when the list
// was last searched ("…現在").
//
// The strip takes the pickers as its children at the place they have in the form, so they are
// drawn over it; the screen keeps owning every control. A search reads both dates as codes and
// is refused, with the error-table code "0016" handed to the screen's box, when "From" lies
// after "To" (ListSearchTexts.h); nothing is then sent. UI thread only.
//
// Layer: Qt. Built into KXCommonLib over Qt Widgets; model code never includes it.

#include <QDate>
#include <ctime>
#include <functional>
#include <string>

class QDateTimeEdit;
class QWidget;
class CKXButton;
class CKXStatic;

#pragma GCC visibility push(default)

class ListSearchStrip {
public:
    struct Controls {
        QWidget* strip = nullptr;  // the background static the pickers stand on
        QDateTimeEdit* from = nullptr;
        QDateTimeEdit* to = nullptr;
        CKXButton* search = nullptr;
        CKXStatic* timeLabel = nullptr;
    };
    // Shows a refused search's error-table code in the screen's message box.
    using Refuse = std::function<void(const std::string& errorCode)>;

    explicit ListSearchStrip(Controls controls);

    // Both pickers show the date (the business date at start-up).
    void SetDates(const QDate& date);
    // The two dates as "%d%02d%02d" codes. False, after one call of refuse with
    // kListDateOrderErrorCode, when "From" lies after "To".
    bool ReadDates(std::string& from, std::string& to, const Refuse& refuse) const;
    // The time label shows "%d/%02d/%02d %02d:%02d:%02d現在" of the time.
    void ShowSearchTime(const std::tm& time);

    const Controls& controls() const { return m_controls; }

private:
    Controls m_controls;
};

#pragma GCC visibility pop
