/*
 * Sets the process-wide numeric locale so C number functions use a decimal dot.
 */
#include "platform/core/NumericLocale.h"

#include <clocale>

namespace platform {

bool UseDotDecimalNumbers() {
    return std::setlocale(LC_NUMERIC, "C") != nullptr;
}

}  // namespace platform
