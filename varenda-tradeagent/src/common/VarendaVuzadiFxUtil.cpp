/*
 * Small text, identifier and proxy helpers for the agent. The UTF-8 functions pass their input
 * through UTF-16, so their counts are UTF-16 units. The identifier functions draw from one
 * thread-local generator, which needs no lock because no two threads share it. Failures are
 * reported through ErrorInfo or a negative return value.
 */
#include "varenda-tradeagent/VarendaVuzadiFxUtil.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <random>

#include "common/SystemUtil.h"
#include "platform/core/Clock.h"
#include "platform/core/Text.h"
#include "tradeagent-api/ErrorInfo.h"
#include "varenda-tradeagent/VarendaVuzadiFxConstants.h"

namespace kxl {
namespace {

// One generator per thread, seeded from the system's random source.
std::mt19937& Generator() {
    thread_local std::mt19937 generator = [] {
        std::random_device source;
        // Eight words go into the seed sequence, which spreads them over the generator's large
        // state; a single word would allow at most 2^32 different starting states.
        std::seed_seq seed{source(), source(), source(), source(),
                           source(), source(), source(), source()};
        return std::mt19937(seed);
    }();
    return generator;
}

constexpr uint32_t kHashInitialValue = 1402737925u;

std::string HexString(const uint8_t* bytes, std::size_t length) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(length * 2);
    for (std::size_t i = 0; i < length; ++i) {
        text.push_back(kDigits[bytes[i] >> 4]);
        text.push_back(kDigits[bytes[i] & 0x0f]);
    }
    return text;
}

// Text without leading digits gives 0, and characters after the number are ignored, so "8080/x"
// gives 8080. strtol saturates at the range of long and the clamp then narrows to int, so a huge
// number becomes INT_MAX instead of wrapping.
int ParseInt(const std::string& text) {
    errno = 0;
    const long value = std::strtol(text.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
}

}  // namespace

std::string VarendaVuzadiFxUtil::convertFromUtf8(const char* bytes, std::size_t count,
                                                 int* characterCount, ErrorInfo* error) {
    const std::string_view text(bytes != nullptr ? bytes : "", bytes != nullptr ? count : 0);
    const std::u16string wide = platform::Utf8ToUtf16Lossy(text);
    if (characterCount != nullptr) {
        *characterCount = static_cast<int>(wide.size());
    }
    // Empty input counts as an error here, while calcUtf8CharacterCount returns 0 for it without
    // one. The count has already been stored as 0 by then.
    if (wide.empty()) {
        SystemUtil::getSystemErrorInfo(EINVAL, error);
        return {};
    }
    return platform::Utf16ToUtf8Lossy(wide);
}

// Returns -1 only when non-empty input yields no units. A character outside the basic plane, such
// as an emoji, counts as two.
int VarendaVuzadiFxUtil::calcUtf8CharacterCount(const char* bytes, std::size_t count,
                                                ErrorInfo* error) {
    const std::string_view text(bytes != nullptr ? bytes : "", bytes != nullptr ? count : 0);
    const std::size_t units = platform::Utf8ToUtf16Lossy(text).size();
    if (!text.empty() && units == 0) {
        SystemUtil::getSystemErrorInfo(EINVAL, error);
        return -1;
    }
    return static_cast<int>(units);
}

// Not the standard UUID layout: the tick count and a random number joined by an underscore, for
// example "51200_7731".
std::string VarendaVuzadiFxUtil::createUUID() {
    std::uniform_int_distribution<int> number(0, RAND_MAX);
    return std::to_string(platform::TickCount32()) + "_" + std::to_string(number(Generator()));
}

// Returns 0 for empty text, 1 for the system proxy setting, 2 for "host:port" and -1 without a
// colon. host and port are written only for 2: "proxy:8080" gives "proxy" and 8080.
int VarendaVuzadiFxUtil::parseProxyInfo(const std::string& text, std::string& host, int& port) {
    if (text.empty()) {
        return 0;
    }
    if (text == VarendaVuzadiFxConstants::SYSTEM_PROXY_CONFIG) {
        return 1;
    }
    const auto colon = text.find(':');
    if (colon == std::string::npos) {
        return -1;
    }
    host = text.substr(0, colon);
    port = ParseInt(text.substr(colon + 1));
    return 2;
}

// The presence of either key decides; its value is not looked at.
bool VarendaVuzadiFxUtil::isAwakingFromSleep(const ErrorInfo& error) {
    return error.hasUserInfo(VarendaVuzadiFxConstants::KxKey_AwakingFromDeepSleep) ||
           error.hasUserInfo(VarendaVuzadiFxConstants::KxKey_AwakingFromLightSleep);
}

// The result is 40 hex digits: 8 derived from the login id, then 32 random ones, so two calls for
// one id share only the first part by design.
std::string VarendaVuzadiFxUtil::generateSerialNo(const std::string& loginId) {
    uint32_t hash = kHashInitialValue;
    // The hash wraps modulo 2^32. Going through signed char gives the same result where plain char
    // is unsigned: byte 0xE9 adds -23 on every platform.
    for (const char c : loginId) {
        hash =
            hash * 33u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
    }
    std::array<uint8_t, 20> block{};
    // The low byte goes first, so hash 0x12345678 starts the text with "78563412".
    for (int i = 0; i < 4; ++i) {
        block[i] = static_cast<uint8_t>(hash >> (8 * i));
    }
    // The distribution works on int because the standard does not allow it on 8-bit types. Both
    // bounds are included, so values above 250 do not occur.
    std::uniform_int_distribution<int> byte(0, 250);
    for (std::size_t i = 4; i < block.size(); ++i) {
        block[i] = static_cast<uint8_t>(byte(Generator()));
    }
    return HexString(block.data(), block.size());
}

}  // namespace kxl
