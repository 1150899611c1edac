/*
 * Creates or opens the shared memory areas of the channel, one per role, and writes the header at
 * the start of the request area. Create and Open use the same names and size, so both sides reach
 * the same memory. An area that cannot be had leaves its slot empty and the loop goes on, so a set
 * may be partial and a pointer from area() needs a null check.
 */
#include <cstring>

#include "KXBizManager/addin/AddinChannel.h"

namespace {

constexpr RssAreaRole kRoles[] = {RssAreaRole::Request, RssAreaRole::Reply, RssAreaRole::Real,
                                  RssAreaRole::Reply2};

}  // namespace

const char* RssSharedAreas::NameOf(RssAreaRole role) {
    switch (role) {
        case RssAreaRole::Request:
            return KX_RSS_AREA_REQUEST;
        case RssAreaRole::Reply:
            return KX_RSS_AREA_REPLY;
        case RssAreaRole::Real:
            return KX_RSS_AREA_REAL;
        case RssAreaRole::Reply2:
            return KX_RSS_AREA_REPLY2;
    }
    return "";
}

platform::SharedMemory* RssSharedAreas::area(RssAreaRole role) const {
    // The role's value is the index, so the enum's values and the size of areas_ must match.
    return areas_[static_cast<int>(role)].get();
}

// A name already in use leaves its slot empty without a failure entry, so an empty failures list
// does not prove that all areas exist.
std::unique_ptr<RssSharedAreas> RssSharedAreas::Create(std::vector<Failure>* failures) {
    auto areas = std::make_unique<RssSharedAreas>();
    for (const RssAreaRole role : kRoles) {
        platform::IpcError error;
        auto memory = platform::SharedMemory::Create(NameOf(role), KX_RSS_AREA_SIZE, &error);
        if (!memory) {
            // A name that another running instance owns: that instance serves the channel.
            if (error.status != platform::IpcStatus::AlreadyExists && failures != nullptr) {
                failures->push_back({role,
                                     error.status == platform::IpcStatus::MapFailed
                                         ? kRssMapAreaError
                                         : kRssCreateAreaError,
                                     error});
            }
            continue;
        }
        areas->areas_[static_cast<int>(role)] = std::move(memory);
    }
    return areas;
}

// Unlike Create, reports each area that is missing, whatever the cause.
std::unique_ptr<RssSharedAreas> RssSharedAreas::Open(std::vector<Failure>* failures) {
    auto areas = std::make_unique<RssSharedAreas>();
    for (const RssAreaRole role : kRoles) {
        platform::IpcError error;
        auto memory = platform::SharedMemory::Open(NameOf(role), KX_RSS_AREA_SIZE, &error);
        if (!memory) {
            if (failures != nullptr) {
                failures->push_back({role, kRssMapAreaError, error});
            }
            continue;
        }
        areas->areas_[static_cast<int>(role)] = std::move(memory);
    }
    return areas;
}

bool WriteRssChannelHeader(platform::SharedMemory* request, platform::ProcessWindowHandle broker,
                           std::string_view appPath) {
    if (request == nullptr || request->size() < sizeof(RssChannelHeader)) {
        return false;
    }
    // Zeroed first, so fields not set here reach the shared memory as zero.
    RssChannelHeader header{};
    header.brokerWindow = static_cast<int64_t>(broker);
    PutRssText(header.appPath, appPath);
    std::memcpy(request->data(), &header, sizeof header);
    return true;
}
