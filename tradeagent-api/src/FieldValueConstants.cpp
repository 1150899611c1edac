#include "tradeagent-api/FieldValue.h"
#include "tradeagent-api/NumberData.h"
#include "tradeagent-api/StringData.h"

namespace kxl {

FieldValue* FieldValue::ZERO_NUMBER_VALUE = nullptr;
FieldValue* FieldValue::ONE_NUMBER_VALUE = nullptr;
FieldValue* FieldValue::TWO_NUMBER_VALUE = nullptr;
FieldValue* FieldValue::THREE_NUMBER_VALUE = nullptr;
FieldValue* FieldValue::FOUR_NUMBER_VALUE = nullptr;
FieldValue* FieldValue::FIVE_NUMBER_VALUE = nullptr;
FieldValue* FieldValue::SIX_NUMBER_VALUE = nullptr;
FieldValue* FieldValue::SEVEN_NUMBER_VALUE = nullptr;
FieldValue* FieldValue::EIGHT_NUMBER_VALUE = nullptr;
FieldValue* FieldValue::NINE_NUMBER_VALUE = nullptr;
FieldValue* FieldValue::NEGATIVE_ONE_NUMBER_VALUE = nullptr;
FieldValue* FieldValue::TRUE_VALUE = nullptr;
FieldValue* FieldValue::FALSE_VALUE = nullptr;
FieldValue* FieldValue::EMPTY_STRING_VALUE = nullptr;

namespace {

FieldValue* makeConstant(FieldValue* value) {
    value->setConstantRefCount();
    return value;
}

// Creates the shared constants before any other static initialiser of this library runs, so
// code in this library may use them during its own start-up. They are never freed: other
// libraries may still release references to them while the process exits.
struct ConstantValues {
    ConstantValues() {
        FieldValue** numbers[] = {
            &FieldValue::ZERO_NUMBER_VALUE,  &FieldValue::ONE_NUMBER_VALUE,
            &FieldValue::TWO_NUMBER_VALUE,   &FieldValue::THREE_NUMBER_VALUE,
            &FieldValue::FOUR_NUMBER_VALUE,  &FieldValue::FIVE_NUMBER_VALUE,
            &FieldValue::SIX_NUMBER_VALUE,   &FieldValue::SEVEN_NUMBER_VALUE,
            &FieldValue::EIGHT_NUMBER_VALUE, &FieldValue::NINE_NUMBER_VALUE,
        };
        int n = 0;
        for (FieldValue** slot : numbers) {
            *slot = makeConstant(new NumberData(n++));
        }
        FieldValue::NEGATIVE_ONE_NUMBER_VALUE = makeConstant(new NumberData(-1));
        FieldValue::TRUE_VALUE = FieldValue::ONE_NUMBER_VALUE;
        FieldValue::FALSE_VALUE = FieldValue::ZERO_NUMBER_VALUE;
        FieldValue::EMPTY_STRING_VALUE = makeConstant(new StringData());
    }
};

const ConstantValues constantValues __attribute__((init_priority(200)));

}  // namespace

}  // namespace kxl
