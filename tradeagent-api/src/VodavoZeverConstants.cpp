#include "tradeagent-api/VodavoZeverConstants.h"

// Made before any other static initialiser of this library, so its own start-up code may use
// them.
#define KX_EARLY __attribute__((init_priority(200)))

namespace kxl {

const std::string VodavoZeverConstants::WILDCARD KX_EARLY = "*";
const std::string VodavoZeverConstants::FIELD_PATH_DELIMITER KX_EARLY = "/";
const std::string VodavoZeverConstants::OPENING_SQUARE_BRACKET KX_EARLY = "[";
const std::string VodavoZeverConstants::CLOSING_SQUARE_BRACKET KX_EARLY = "]";
const std::string VodavoZeverConstants::XML_ELEMENT_PATH_DELIMITER KX_EARLY = "/";
const std::string VodavoZeverConstants::EMPTY_STRING KX_EARLY = "";
const std::string VodavoZeverConstants::FLDNAME_RAW_BODY KX_EARLY = "__raw__body__";
const std::string VodavoZeverConstants::FLDNAME_EXTRA_DATA KX_EARLY = "__extra_raw__body__";
const std::string VodavoZeverConstants::ErrorDomain_VodavoZever KX_EARLY =
    "kaxiokit.ErrorDomain.VodavoZever";

}  // namespace kxl

#undef KX_EARLY
