#pragma once
// The user's order presets as the order forms apply them. Shared by every order form so the
// same preset gives the same choice everywhere.
//
// The preset expiry is a code of the "有効期限" code group (Data/CodeInfo.dat: "0" 当日,
// "1" 今週末, "2" 無期限, "3" 日時指定); the form checks the expiry button whose caption is the
// code's text. A code the group does not know checks nothing.

#include <cstdint>
#include <string>

// The expiry buttons of every order form, in their order.
inline constexpr const char* kExpiryCaptions[4] = {"当日", "今週末", "無期限", "日時指定"};

// The index (0-3) of the expiry button for a preset code, or -1.
int32_t PresetExpiryButtonIndex(const std::string& presetCode);

// The expiry code the order record carries for a button index ("0".."3"), empty for -1.
std::string ExpiryCodeOfIndex(int32_t index);
