/*
 * Holds the source of messages and mass order settings for the order checks; until one is
 * registered, messages are empty and mass orders count as not in use.
 */
#include "KXBizManager/checks/OrderCheckSource.h"

namespace {

class EmptyOrderCheckSource final : public IOrderCheckSource {
public:
    std::string GetErrorMessage(std::string_view,
                                std::initializer_list<MessageArg>) const override {
        return {};
    }
    bool IsMassOrderUse(int32_t&) const override { return false; }
};

const EmptyOrderCheckSource kEmptySource;
const IOrderCheckSource* g_source = nullptr;

}  // namespace

void SetOrderCheckSource(const IOrderCheckSource* source) {
    g_source = source;
}

const IOrderCheckSource& OrderCheckSource() {
    return g_source ? *g_source : kEmptySource;
}
