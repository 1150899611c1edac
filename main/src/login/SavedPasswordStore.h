#pragma once
// The login dialog's side of the saved password (Config/Password.dat, written and encrypted by
// the business library's SavedPassword.h, whose file layout and key both sides share).
//
// CommInfo.ini section "PASSWORD" key "SAVE" says whether a password is stored. Reading takes
// the file only when SAVE is not 0 and the file is no longer than the longest password that is
// ever saved; anything longer did not come from this program and is refused whole. Saving with
// the box unticked empties the file and writes SAVE "0" and an empty "PASSWORD" key. No step
// shows a message and the password never reaches a log. UI thread.

#include <optional>
#include <string>
#include <string_view>

#include "KXBizManager/login/SavedPassword.h"

// The longest Password.dat that is read; longer files are refused.
inline constexpr std::size_t kSavedPasswordFileMaxBytes = kSavedPasswordMaxBytes;

// The stored password (UTF-8), or nullopt when none is stored, the file is missing, too long,
// cannot be read or does not decode to text.
std::optional<std::string> ReadSavedPassword();

// Stores (save true) or clears the password and the "SAVE" setting. A password that cannot be
// stored leaves file and setting as they were; the result says why.
SavePasswordResult StoreSavedPassword(bool save, std::string_view password);
