#pragma once
// The advice the rate panel's and its position panel's failure boxes add when an order's fate is
// unknown.

inline constexpr const char* kCheckListsAdvice = "\n注文一覧または建玉一覧をご確認ください。";
