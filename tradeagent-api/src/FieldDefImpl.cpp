/*
 * Describes a named field of a record, and an element of a list field. The element's definition
 * asks the list field for its enclosing record and description, and the list type for its own
 * type, so it relies on both pointers staying valid.
 */
#include "tradeagent-api/FieldDefImpl.h"

namespace kxl {

FieldDefImpl::FieldDefImpl(const char* name, const char* nameJa, const char* description)
    : name_(name), nameJa_(nameJa), description_(description) {}

// The type may be null, and typeName_ then keeps its default.
FieldDefImpl::FieldDefImpl(RecordTypeDef* enclosingRecord, const std::string& name,
                           DataTypeDef* type)
    : name_(name), type_(type), enclosingRecord_(enclosingRecord) {
    if (type != nullptr) {
        typeName_ = type->getName();
    }
}

// Field "qty" of record "Order" gives "Order.qty"; without an enclosing record the bare name is
// returned.
std::string FieldDefImpl::getQualifiedName() const {
    if (enclosingRecord_ == nullptr) {
        return name_;
    }
    return enclosingRecord_->getName() + "." + name_;
}

ListElementFieldDefImpl::ListElementFieldDefImpl(FieldDef* listField, ListTypeDef* listType)
    : listField_(listField), listType_(listType) {}

RecordTypeDef* ListElementFieldDefImpl::getEnclosingRecordType() const {
    return listField_->getEnclosingRecordType();
}

std::string ListElementFieldDefImpl::getQualifiedName() const {
    return listField_->getQualifiedName() + elementName_;
}

const std::string& ListElementFieldDefImpl::getDescription() const {
    return listField_->getDescription();
}

DataTypeDef* ListElementFieldDefImpl::getType() const {
    return listType_->getElementTypeDef();
}

const std::string& ListElementFieldDefImpl::getTypeName() const {
    return listField_->getTypeName();
}

// Index 3 makes the element name "[3]", so an element of "Order.legs" is then qualified as
// "Order.legs[3]".
void ListElementFieldDefImpl::setIndex(unsigned index) {
    index_ = index;
    elementName_ = "[" + std::to_string(index) + "]";
}

}  // namespace kxl
