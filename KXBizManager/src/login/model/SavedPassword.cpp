/*
 * Stores the login password in the config folder, or clears it. SavePassword_Imp converts the text
 * to code page 932, checks its length, encrypts it with RC4 under the MD5 digest of the pass
 * phrase and replaces the file. Each step that fails returns its own status before anything is
 * written, so an earlier file stays as it was. With toConfig false nothing is touched.
 */
#include "KXBizManager/login/SavedPassword.h"

#include <openssl/evp.h>

#include <array>
#include <cstdint>
#include <utility>

#include "platform/core/AppPath.h"
#include "platform/core/Files.h"
#include "platform/core/IniFile.h"
#include "platform/core/Text.h"

namespace {

constexpr std::string_view kPasswordFile = "Password.dat";
constexpr std::string_view kCommInfoFile = "CommInfo.ini";

SavePasswordResult Result(SavePasswordStatus status, std::string error = {}) {
    return SavePasswordResult{status, std::move(error)};
}

// RC4 from the start of its key stream.
std::string Rc4(std::string_view key, std::string_view bytes) {
    std::array<uint8_t, 256> s{};
    for (std::size_t i = 0; i < s.size(); ++i) {
        s[i] = static_cast<uint8_t>(i);
    }
    uint8_t j = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // The key repeats over the 256 entries: with 16 bytes, entry 16 uses key byte 0 again. It
        // must not be empty, since its size is the divisor. The cast wraps j at 256.
        j = static_cast<uint8_t>(j + s[i] + static_cast<uint8_t>(key[i % key.size()]));
        std::swap(s[i], s[j]);
    }
    std::string out(bytes);
    uint8_t a = 0;
    uint8_t b = 0;
    for (char& c : out) {
        a = static_cast<uint8_t>(a + 1);
        b = static_cast<uint8_t>(b + s[a]);
        std::swap(s[a], s[b]);
        // XOR keeps the length and undoes itself, so running the same key over the result gives
        // the input back.
        c = static_cast<char>(static_cast<uint8_t>(c) ^ s[static_cast<uint8_t>(s[a] + s[b])]);
    }
    return out;
}

// Writes bytes to a fresh 0600 file beside path and renames it over path.
SavePasswordResult ReplaceFile(const std::string& path, std::string_view bytes) {
    const platform::Result<void> written =
        platform::WriteFileAtomically(path, bytes, platform::FileAccess::OwnerOnly);
    if (!written) {
        return Result(SavePasswordStatus::WriteFailed, written.error().message);
    }
    return Result(SavePasswordStatus::Saved);
}

}  // namespace

std::string SavedPasswordPassPhrase() {
    const platform::IniFile commInfo(
        platform::JoinPath(platform::GetAppPath(), platform::kConfigFolder, kCommInfoFile));
    // A changed KEY gives a different cipher key, so a file saved under the earlier one no longer
    // decrypts to the password.
    std::string phrase = commInfo.GetString("PASSWORD", "KEY", "");
    return phrase.empty() ? std::string(kSavedPasswordDefaultPassPhrase) : phrase;
}

std::optional<std::string> SavedPasswordCipher(std::string_view bytes,
                                               std::string_view passPhrase) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int digestLength = 0;
    if (EVP_Digest(passPhrase.data(), passPhrase.size(), digest.data(), &digestLength, EVP_md5(),
                   nullptr) != 1 ||
        digestLength != 16) {
        return std::nullopt;
    }
    // Covers only the 16 bytes MD5 filled, not the whole buffer. It points into digest, which
    // outlives the call below.
    const std::string_view key(reinterpret_cast<const char*>(digest.data()), digestLength);
    return Rc4(key, bytes);
}

SavePasswordResult SaveFile(bool toConfig, std::string_view bytes) {
    if (!toConfig) {
        return Result(SavePasswordStatus::NotWritten);
    }
    return ReplaceFile(
        platform::JoinPath(platform::GetAppPath(), platform::kConfigFolder, kPasswordFile), bytes);
}

SavePasswordResult SavePassword_Imp(bool toConfig, bool save, std::string_view password) {
    if (!toConfig) {
        return Result(SavePasswordStatus::NotWritten);
    }
    if (!save) {
        // Clearing leaves an empty file in place of deleting it. A failed write keeps its own
        // status and message.
        SavePasswordResult result = SaveFile(toConfig, {});
        if (result.ok()) {
            result.status = SavePasswordStatus::Cleared;
        }
        return result;
    }
    const std::optional<std::string> bytes = platform::Utf8ToCp932(password);
    if (!bytes) {
        return Result(SavePasswordStatus::NotEncodable,
                      "the password holds a character that code page 932 cannot store");
    }
    // Counts converted bytes, not characters: two kanji take 4 bytes here, though 6 in UTF-8.
    if (bytes->size() > kSavedPasswordMaxBytes) {
        return Result(SavePasswordStatus::TooLong,
                      "the password of " + std::to_string(bytes->size()) + " bytes exceeds the " +
                          std::to_string(kSavedPasswordMaxBytes) + " bytes that can be saved");
    }
    const std::optional<std::string> encrypted =
        SavedPasswordCipher(*bytes, SavedPasswordPassPhrase());
    if (!encrypted) {
        return Result(SavePasswordStatus::EncryptionFailed,
                      "the MD5 digest of the pass phrase could not be computed");
    }
    return SaveFile(toConfig, *encrypted);
}
