#pragma once
// The saved login password. When the user lets the client remember the password it is kept
// encrypted in Config/Password.dat under the install folder, for the login dialog to fill in at
// the next start; the settings dialog rewrites it after the user has changed the password.
//
// The file holds exactly the encrypted bytes of the password's CP932 form: no header, length or
// terminator, so its length is the password's length in bytes, and an empty file means that no
// password is saved. The cipher is RC4 from the start of its key stream, keyed with the 16-byte
// MD5 digest of a pass phrase: the same password always gives the same file, and applying the
// cipher to the file gives the password back. The pass phrase is the setting "PASSWORD"/"KEY"
// of Config/CommInfo.ini, "birchlampvoice" when it is not set.
//
// The file is written to a temporary file in the same folder, with mode 0600, and renamed over
// the old one, so it is never left half written and never readable by other users. Every
// failure leaves the old file as it was and is reported in the result.
//
// Layer: model. Qt-free, built into KXBizManager-base and tested under the sanitizer build; it
// includes no Qt header and no header of the Qt layer.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#pragma GCC visibility push(default)

// The longest password, in CP932 bytes, that is saved.
inline constexpr std::size_t kSavedPasswordMaxBytes = 256;
// The pass phrase used when the setting is missing.
inline constexpr std::string_view kSavedPasswordDefaultPassPhrase = "birchlampvoice";

enum class SavePasswordStatus {
    Saved,             // the encrypted password was written
    Cleared,           // the file was emptied: no password is saved
    NotWritten,        // the per-user copy, which nothing reads, is never written
    TooLong,           // more than kSavedPasswordMaxBytes bytes; nothing written
    NotEncodable,      // a character without a CP932 form; nothing written
    EncryptionFailed,  // the key could not be made; nothing written
    WriteFailed,       // the file could not be written; the old one is unchanged
};

struct SavePasswordResult {
    SavePasswordStatus status = SavePasswordStatus::WriteFailed;
    std::string error;  // what went wrong, naming the file or the limit; empty on success

    bool ok() const {
        return status == SavePasswordStatus::Saved || status == SavePasswordStatus::Cleared;
    }
};

// The pass phrase: "PASSWORD"/"KEY" of Config/CommInfo.ini, or the default when it is missing
// or empty.
std::string SavedPasswordPassPhrase();

// RC4 of bytes under the MD5 digest of passPhrase. The same call decrypts. nullopt only when
// the digest cannot be computed.
std::optional<std::string> SavedPasswordCipher(std::string_view bytes, std::string_view passPhrase);

// Saves (save true) or clears (save false) the password. toConfig chooses the target:
// Config/Password.dat; false names the per-user copy, which no part of the system reads, so
// nothing is written and the result is NotWritten. The password is UTF-8.
SavePasswordResult SavePassword_Imp(bool toConfig, bool save, std::string_view password);

// Replaces the target file's content with bytes (see SavePassword_Imp for toConfig).
SavePasswordResult SaveFile(bool toConfig, std::string_view bytes);

#pragma GCC visibility pop
