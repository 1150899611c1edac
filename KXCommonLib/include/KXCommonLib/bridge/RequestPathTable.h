#pragma once
// The request paths the client paces (at most one request of a path every 600 ms) and the id of
// each: the id names the path's pacing timer. Paths outside the table are never paced.
//
// Layer: model. Qt-free, built into KXCommonLib-base and tested under the sanitizer build; it
// includes no Qt header and no header of the Qt layer.

#include <array>
#include <cstdint>
#include <string_view>

#pragma GCC visibility push(default)

struct REQUEST_PATH_ENTRY {
    std::string_view path;
    int32_t id;
};

inline constexpr std::size_t kRequestPathCount = 63;

extern const std::array<REQUEST_PATH_ENTRY, kRequestPathCount> REQUEST_PATH_TABLE;
// The same ids in the same order, for killing every pacing timer at once.
extern const std::array<int32_t, kRequestPathCount> REQUEST_TIMER_IDS;

// The id of a paced path; 0 when the path is not paced.
int32_t FindRequestPathId(std::string_view path);

#pragma GCC visibility pop
