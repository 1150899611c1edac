#pragma once
// Helpers the order screens, the quick-order and chart order panels and the settings library
// share for their form controls: the currency pair in a screen frame's caption and tab, the
// product combo box, spin-button steps of prices and quantities, the quantity buttons from the
// user's settings, a screen-choice combo box from Data/OrderScreen.ini, and the expiry date and
// time controls.
//
// Product combo entries carry their currency pair as item data (Qt::UserRole), the convention
// CKXFormView reads; an entry without data (a blank first entry) is never a product.
// A spin button's buddy is the line edit it steps; the spin helpers take that edit and the
// step's direction (delta >= 0 up, < 0 down). UI thread only.
//
// Layer: Qt. Built into KXBizManager over Qt Widgets; model code never includes it.

#include <cstdint>
#include <string>
#include <vector>

class CKXButton;
class CKXFormView;
class QAbstractButton;
class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QWidget;

#pragma GCC visibility push(default)

// Puts "[pair]" in front of a screen frame's (CKXMDIChildWnd) caption, in place of any earlier
// "[...]" prefix, and into its tab in the main window's screen tabs unless the screen floats as a
// desktop screen. Nothing for a form view, another kind of window, or a pair without master
// record.
void SetFrameTitie(QWidget* frame, const std::string& currencyPair);
// The same with a label of the caller's in place of "[pair]" (no master lookup). The flag is
// kept for callers; the tab control takes no flag.
void SetMainTabLabel(QWidget* frame, const std::string& label, int32_t flag);

// Makes combo the view's currency combo (when view is given), empties it, adds a blank entry
// without data when addBlank, then the user's shown products in display order: "pair(name)" when
// withName, else the pair.
void InitCodeCombo(CKXFormView* view, QComboBox* combo, bool withName, bool addBlank);
// Selects the first entry whose pair is currencyPair and returns its index; -1 (selection
// unchanged) when there is none or the box is null.
int32_t SelCodeCombo(QComboBox* combo, const std::string& currencyPair);

// The price one tick up or down from the edit's text (StepPriceText; the edit's maxLength is
// the text limit). The edit is not changed. Empty when buddy is not a line edit.
std::string GetSpinPriceValue(const std::string& currencyPair, QWidget* buddy, int32_t delta);
// The quantity one step up or down (StepOrderQty with the user's quantity-button values; mode
// 0 or less: plus values, 1: factors), written to the edit and returned. Empty when buddy is
// not a line edit. An index outside the chosen list leaves the (clamped) value as it is.
std::string GetSpinQtyValue(QWidget* buddy, int32_t delta, int32_t mode, int32_t index);

// Fills combo from the section of <app>/Data/OrderScreen.ini: "COUNT" entries "0".."COUNT-1",
// each "label:value"; the value becomes the entry's data (Qt::UserRole, int) and the entry
// whose value is selectValue is selected. Entries without ':' are skipped.
void SetOrderScreenCombo(QComboBox* combo, const std::string& section, int32_t selectValue);

// Labels the quantity buttons from the user's settings. mode -1: modeButton and the buttons
// blank, the buttons disabled; 0: "+" and the plus values; 1: "X" and the factors (a value of 0
// shows blank and disables its button); any other mode changes nothing. Only the first count
// buttons (and no more than the list holds) are touched; null entries are skipped. Nothing
// when modeButton is null. The view is not used.
void SetOrderQtyButton(CKXFormView* view, int32_t mode, CKXButton* modeButton,
                       const std::vector<CKXButton*>& buttons, int32_t count);

// Sets the control to the business date of the server time (local time while the server time
// is not known).
void SetDefaultDate(QDateTimeEdit& date);
// The control's date as "%d%02d%02d".
std::string GetDateCode(const QDateTimeEdit& date);
// Enables the expiry date and time controls exactly when none of type1 to type3 is checked and
// type4 is enabled.
void SetEnableYukoDateTime(const QAbstractButton& type1, const QAbstractButton& type2,
                           const QAbstractButton& type3, const QAbstractButton& type4,
                           QDateTimeEdit& date, QLineEdit& time);

#pragma GCC visibility pop
