/*
 * Picks the list a notice belongs to: only sub system type "1" with a message type of exactly one
 * character can match, and whatever else comes in gives None.
 */
#include "KXBizManager/news/NoticeFiling.h"

NoticeList NoticeListOf(std::string_view subSystemType, std::string_view messageType) {
    if (subSystemType != "1" || messageType.size() != 1)
        return NoticeList::None;
    switch (messageType.front()) {
        case '1':
        case '2':
        case '3':
        case '4':
        case '5':
        case '9':
            return NoticeList::Company;
        case '6':
            return NoticeList::Exchange;
        case '7':
            return NoticeList::ExchangeSystem;
        default:
            return NoticeList::None;
    }
}
