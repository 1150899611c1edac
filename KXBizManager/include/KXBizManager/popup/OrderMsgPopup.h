#pragma once
// What the order-message pop-up "注文通知" (COrderContractDlg.h) is fed through: one order event,
// the show commands, the screens' entry and the C exports the main program finds by name (dlsym
// on this library). The pop-up is made by the first message or show request; callers never see
// the dialog, so this header needs no Qt.
//
// Show commands: 0 hides the pop-up, 5 shows it, any other value leaves it as it is.
// UI thread only.
//
// Layer: Qt. Built into KXBizManager over Qt Widgets; model code never includes it.

#include <cstdint>
#include <string>

#pragma GCC visibility push(default)

// One order event. The caller owns it; the pop-up copies the texts it shows.
struct tagOrderMsgInfo {
    std::string strDateTime;      // time of the event as shown
    std::string strKind;          // kind label (main program only)
    std::string strCurrencyPair;  // currency pair (main program only)
    std::string strBuySell;       // buy/sell text (main program only)
    std::string strMessage;       // the line shown
};

inline constexpr int32_t kOrderMsgShowHide = 0;
inline constexpr int32_t kOrderMsgShowNoChange = 1;
inline constexpr int32_t kOrderMsgShow = 5;

// Adds a message for a screen, as AddOrderMsgData.
void AddOrderMsgDataFromScreen(const tagOrderMsgInfo* info, int32_t showCommand);

extern "C" {
// Creates the pop-up when needed, adds the message (none for null) and applies the show command.
// Returns 1 (0 when the pop-up could not be made).
int AddOrderMsgData(const tagOrderMsgInfo* info, int showCommand);
// Hides the pop-up when it exists. Returns 1.
int HideOrderMsgDlg();
// Destroys the pop-up when it exists.
void DeleteOrderMsgDlg();
// Re-colours the pop-up's grid in the theme (-1: current) when it exists. Returns 1.
int ChangeThemeOrderMsgDlg(int theme);
// Removes every message row of the pop-up when it exists. Returns 1.
int ClearAllMsgData();
}

#pragma GCC visibility pop
