#pragma once
// Small helpers of the agent library.

#include <cstddef>
#include <cstdint>
#include <string>

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace kxl {

class ErrorInfo;

class VarendaVuzadiFxUtil {
public:
    // Checks UTF-8 bytes and returns them as text; invalid sequences become U+FFFD. The count of
    // UTF-16 units goes to *characterCount when given. 0 bytes give an empty text and, when a
    // record is given, an error record (nothing to convert).
    static std::string convertFromUtf8(const char* bytes, std::size_t count, int* characterCount,
                                       ErrorInfo* error);
    // The number of UTF-16 units the bytes decode to (invalid sequences count as one each).
    static int calcUtf8CharacterCount(const char* bytes, std::size_t count, ErrorInfo* error);
    // "<tick count>_<random number>": an id for one client-side object.
    static std::string createUUID();
    // The kind of a proxy text: 0 empty (no proxy), 1 "." (the system's proxy setting), -1 no
    // ":" in it, 2 "host:port" (host and port are then set; a port without digits is 0).
    static int parseProxyInfo(const std::string& text, std::string& host, int& port);
    // True when the error carries the light-sleep or the deep-sleep user-info key.
    static bool isAwakingFromSleep(const ErrorInfo& error);
    // 40 upper-case hex digits: the login ID's hash (4 bytes, least significant first), then 16
    // random bytes from 0 to 250, drawn from a generator seeded by the system's random source.
    static std::string generateSerialNo(const std::string& loginId);
};

}  // namespace kxl

#pragma GCC visibility pop
