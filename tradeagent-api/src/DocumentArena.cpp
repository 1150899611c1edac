#include "DocumentArena.h"

#include <cstdlib>
#include <new>
#include <string>
#include <utility>

#include "ValueConversion.h"
#include "tradeagent-api/NumberData.h"
#include "tradeagent-api/StringData.h"

namespace kxl {

DocumentArena* DocumentArena::create() {
    return new DocumentArena();
}

DocumentArena::~DocumentArena() {
    for (FieldValue* value : withDestructor_) {
        value->~FieldValue();
    }
    for (void* block : blocks_) {
        std::free(block);
    }
}

void DocumentArena::destroy() noexcept {
    delete this;
}

void DocumentArena::nextPage() {
    char* page;
    if (blockEnd_ != nullptr && pageEnd_ != blockEnd_) {
        page = pageEnd_;
    } else {
        const std::size_t bytes = nextBlockBytes_;
        blocks_.reserve(blocks_.size() + 1);  // so that keeping the block cannot fail
        page = static_cast<char*>(std::aligned_alloc(kPageBytes, bytes));
        if (!page) {
            throw std::bad_alloc();
        }
        blocks_.push_back(page);
        blockEnd_ = page + bytes;
        if (nextBlockBytes_ < kLargestBlockBytes) {
            nextBlockBytes_ *= 2;
        }
    }
    new (page) PageHead{this, 0};
    next_ = page + sizeof(PageHead);
    pageEnd_ = page + kPageBytes;
}

// The values are marked as counted by the document; one whose text does not lie inside it (too
// long to be kept in place) is destroyed with the document.
template <class Value>
FieldValue* DocumentArena::adopt(Value* value) {
    static_cast<RefCounted*>(value)->refCount_ = RefCounted::DOCUMENT_REF_COUNT;
    const char* text = value->Value::asString().data();
    const char* self = reinterpret_cast<const char*>(value);
    if (text < self || text >= self + sizeof(Value)) [[unlikely]] {
        try {
            withDestructor_.push_back(value);
        } catch (...) {
            value->~Value();
            throw;
        }
    }
    return value;
}

FieldValue* DocumentArena::newString(const char* bytes, std::size_t length) {
    void* where = allocate(sizeof(StringData));
    std::string repaired;
    if (value_conversion::keptAsIs(bytes, length, repaired)) [[likely]] {
        return adopt(new (where) StringData(bytes, length));
    }
    return adopt(new (where) StringData(std::move(repaired)));
}

FieldValue* DocumentArena::newNumber(const char* bytes, std::size_t length, const char* fraction,
                                     const char* exponent) {
    void* where = allocate(sizeof(NumberData));
    const value_conversion::Number number =
        value_conversion::numberOf(bytes, length, fraction, exponent);
    if (number.integer) {
        return adopt(new (where) NumberData(number.integerValue, bytes, length));
    }
    return adopt(new (where) NumberData(number.doubleValue, bytes, length));
}

}  // namespace kxl
