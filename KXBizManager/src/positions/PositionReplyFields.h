#pragma once
// Reading the list replies of the position manager: list elements, numbers from texts the way the
// gateway's texts are read, and money sums that stay in range whatever a peer sends.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

#include "KXBizManager/format/RateFormat.h"
#include "KXBizManager/master/MasterDataLookup.h"
#include "format/model/NumberText.h"
#include "master/ReplyFields.h"
#include "tradeagent-api/FieldValue.h"
#include "tradeagent-api/ListData.h"
#include "tradeagent-api/RecordData.h"
#include "tradeagent-api/VodavoZeverMessage.h"

namespace positionreply {

using kxbiz::detail::ForEachListRecord;

inline bool HasField(const kxl::VodavoZeverMessage& reply, const char* name) {
    return reply.getFieldValue(name) != nullptr;
}

// Leading blanks, a sign and digits; anything else ends the number. Held at the type's limits.
inline int64_t ToInt64(std::string_view text) {
    return bizfmt::ReadInt64(text);
}
inline int32_t ToInt32(std::string_view text) {
    return bizfmt::ReadInt32(text);
}
inline int32_t HeldInt32(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// a + b and a * b held at the type's limits instead of wrapping.
template <class T>
T AddHeld(T a, T b) {
    T sum;
    if (!__builtin_add_overflow(a, b, &sum))
        return sum;
    return b > 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
}
inline int64_t MulHeld(int64_t a, int64_t b) {
    int64_t product;
    if (!__builtin_mul_overflow(a, b, &product))
        return product;
    return (a < 0) != (b < 0) ? std::numeric_limits<int64_t>::min()
                              : std::numeric_limits<int64_t>::max();
}

// The whole-number part of a text: what precedes its first ".".
inline std::string WholePart(const std::string& text) {
    return text.substr(0, text.find('.'));
}

}  // namespace positionreply
