/*
 * Tests a model of message definitions: a manager that registers data types and messages by name,
 * records that hold ordered fields, and list element fields that derive their names from the list
 * field above them. A test builds definitions under counted pointers, hands raw pointers to a
 * manager or record, then reads reference counts to see who still holds what. The manager reports
 * a taken name by returning false, while a record throws ErrorInfo for a duplicate field.
 * Predefined simple types are shared objects, so they are compared by address.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tradeagent-api/ErrorInfo.h"
#include "tradeagent-api/FieldDefImpl.h"
#include "tradeagent-api/ListTypeDefImpl.h"
#include "tradeagent-api/MessageDefManagerImpl.h"
#include "tradeagent-api/RecordTypeDefImpl.h"
#include "tradeagent-api/SimpleTypeDefImpl.h"
#include "tradeagent-api/VodavoZeverConstants.h"

namespace kxl {
namespace {

// Reduces definitions to their names, so one comparison covers both content and order. Each
// pointer is dereferenced, so the list must hold no null.
std::vector<std::string> namesOf(const std::vector<DataTypeDef*>& types) {
    std::vector<std::string> names;
    for (const DataTypeDef* type : types) {
        names.push_back(type->getName());
    }
    return names;
}

TEST(MessageDefModelTest, NewManagerHoldsThePredefinedSimpleTypes) {
    RefCountedPtr<MessageDefManagerImpl> manager(new MessageDefManagerImpl());
    EXPECT_EQ(namesOf(manager->getDataTypeDefList()),
              (std::vector<std::string>{"string", "integer", "decimal", "boolean"}));
    // Both sides are pointers: the manager must hand out the shared type object itself, not an
    // equal copy. Lookup is case-sensitive, so "String" finds nothing and gives null.
    EXPECT_EQ(manager->getDataTypeDefByName("string"), SimpleTypeDef::STRING_TYPE());
    EXPECT_EQ(manager->getDataTypeDefByName("String"), nullptr);
    EXPECT_TRUE(manager->getMessageDefList().empty());

    const SimpleTypeDef* integer = SimpleTypeDef::INTEGER_TYPE();
    EXPECT_EQ(integer->getNameJa(), "整数");
    EXPECT_EQ(integer->getDescription(), "整数の簡単タイプ定義");
    EXPECT_TRUE(integer->isSimpleType());
    EXPECT_FALSE(integer->isRecordType() || integer->isListType() || integer->isDerivedType());
    // This text has no の before 簡単, unlike the integer one, so a single pattern over the type
    // names would not produce both.
    EXPECT_EQ(SimpleTypeDef::BOOLEAN_TYPE()->getDescription(), "Boolean簡単タイプ定義");
}

TEST(MessageDefModelTest, RegistrationRejectsTakenNamesPerNameSpace) {
    RefCountedPtr<MessageDefManagerImpl> manager(new MessageDefManagerImpl());
    RefCountedPtr<SimpleTypeDefImpl> otherString(new SimpleTypeDefImpl("string", "", ""));
    EXPECT_FALSE(manager->addDataType(otherString.get()));
    EXPECT_EQ(manager->getDataTypeDefByName("string"), SimpleTypeDef::STRING_TYPE());
    // A rejected definition is left as the caller gave it.
    EXPECT_EQ(otherString->getRefCount(), 1);

    RefCountedPtr<RecordTypeDefImpl> order(new RecordTypeDefImpl("order", "注文", ""));
    EXPECT_TRUE(manager->addDataType(order.get()));
    // One reference belongs to the test's pointer and the second to the manager.
    EXPECT_EQ(order->getRefCount(), 2);

    // A message may bear the name of a data type; a second message of one name may not.
    RefCountedPtr<MessageTypeDefImpl> message(new MessageTypeDefImpl("order", "", ""));
    // The id is independent of the name: lookups below use "order", and the id is only read back
    // from the message found.
    message->setMessageTypeId("order/NewOrder");
    RefCountedPtr<MessageTypeDefImpl> again(new MessageTypeDefImpl("order", "", ""));
    EXPECT_TRUE(manager->addMessageType(message.get()));
    EXPECT_FALSE(manager->addMessageType(again.get()));
    EXPECT_EQ(manager->getMessageDefByName("order"), message.get());
    EXPECT_EQ(manager->getMessageDefByName("order")->getMessageTypeId(), "order/NewOrder");
    EXPECT_EQ(manager->getMessageDefByName("Order"), nullptr);
    ASSERT_EQ(manager->getMessageDefList().size(), 1u);

    // Dropping the last reference destroys the manager, which must give back what it held: the
    // count of order falls from 2 to 1.
    manager = nullptr;
    EXPECT_EQ(order->getRefCount(), 1);
    EXPECT_EQ(message->getRefCount(), 1);
}

TEST(MessageDefModelTest, DuplicateFieldRaisesErrorWithQualifiedName) {
    struct Case {
        // Decides how the second field is built. With the record its qualified name is
        // "order.amount"; without one it is just "amount", although it is added to the same
        // record. The error text follows the field's own qualified name, not the record that
        // rejects it.
        bool withEnclosingRecord;
        const char* expectedMessage;
    };
    const Case cases[] = {
        {true, "duplicated field definition: order.amount"},
        {false, "duplicated field definition: amount"},
    };
    for (const Case& c : cases) {
        RefCountedPtr<RecordTypeDefImpl> order(new RecordTypeDefImpl("order", "", ""));
        RefCountedPtr<FieldDefImpl> first(
            new FieldDefImpl(order.get(), "amount", SimpleTypeDef::DECIMAL_TYPE()));
        order->addFieldDef(first.get());

        RefCountedPtr<FieldDefImpl> second;
        if (c.withEnclosingRecord) {
            second = new FieldDefImpl(order.get(), "amount", SimpleTypeDef::STRING_TYPE());
        } else {
            second = new FieldDefImpl("amount", "金額", "");
        }
        try {
            order->addFieldDef(second.get());
            // Records a failure without leaving the loop, so the other case still runs and the
            // state checks below still apply.
            ADD_FAILURE() << "no error for " << c.expectedMessage;
        } catch (const ErrorInfo& error) {
            EXPECT_EQ(error.getComponentCode(), 0);
            EXPECT_EQ(error.getDomain(), VodavoZeverConstants::ErrorDomain_VodavoZever);
            EXPECT_EQ(error.getErrorCode(), VodavoZeverConstants::ERR_UnexpectedError);
            EXPECT_EQ(error.getErrorMessage(), c.expectedMessage);
        }
        // A rejected add must change nothing: the record keeps one field, the first one, and takes
        // no reference to the second.
        EXPECT_EQ(order->getFieldCount(), 1u);
        EXPECT_EQ(order->getFieldDef("amount"), first.get());
        EXPECT_EQ(second->getRefCount(), 1);
    }
}

TEST(MessageDefModelTest, RecordFieldsKeepOrderOfAddition) {
    RefCountedPtr<MessageTypeDefImpl> reply(new MessageTypeDefImpl("reply", "", ""));
    for (const char* name : {"zeta", "alpha", "mid"}) {
        // The test keeps no pointer to the new field, so the record alone must keep it alive for
        // the reads below.
        reply->addFieldDef(new FieldDefImpl(reply.get(), name, SimpleTypeDef::STRING_TYPE()));
    }
    std::vector<std::string> names;
    for (const FieldDef* field : reply->getFieldDefList()) {
        names.push_back(field->getName());
    }
    // Sorting by name would give alpha, mid, zeta, so this order shows that the list follows the
    // calls to addFieldDef.
    EXPECT_EQ(names, (std::vector<std::string>{"zeta", "alpha", "mid"}));
    EXPECT_EQ(reply->getFieldDef("alpha")->getQualifiedName(), "reply.alpha");
    EXPECT_EQ(reply->getFieldDef("alpha")->getTypeName(), "string");
    EXPECT_EQ(reply->getFieldDef("missing"), nullptr);
    EXPECT_TRUE(reply->isRecordType());
}

TEST(MessageDefModelTest, ListElementDerivesFromItsListField) {
    RefCountedPtr<RecordTypeDefImpl> element(new RecordTypeDefImpl("orderRow", "", ""));
    RefCountedPtr<ListTypeDefImpl> orderList(new ListTypeDefImpl("orderList", "", ""));
    orderList->setElementTypeDef(element.get());
    orderList->setElementTypeName("orderRow");
    EXPECT_TRUE(orderList->isListType());

    RefCountedPtr<MessageTypeDefImpl> reply(new MessageTypeDefImpl("reply", "", ""));
    RefCountedPtr<FieldDefImpl> orders(new FieldDefImpl(reply.get(), "orders", orderList.get()));
    orders->setDescription("注文一覧");
    reply->addFieldDef(orders.get());

    // The item takes its enclosing record, description and the start of its qualified name from
    // the list field, and its type from the list type's element.
    RefCountedPtr<ListElementFieldDefImpl> item(
        new ListElementFieldDefImpl(orders.get(), orderList.get()));
    item->setIndex(12);
    item->setMaxSize(40);
    EXPECT_EQ(item->getName(), "[12]");
    EXPECT_EQ(item->getNameJa(), "[12]");
    EXPECT_EQ(item->getIndex(), 12u);
    // The index is appended without a dot: "reply.orders" and "[12]" give "reply.orders[12]".
    EXPECT_EQ(item->getQualifiedName(), "reply.orders[12]");
    EXPECT_EQ(item->getEnclosingRecordType(), reply.get());
    EXPECT_EQ(item->getDescription(), "注文一覧");
    // The two type getters answer about different types: getType gives the element's record,
    // orderRow, while getTypeName gives the name of the list type, orderList.
    EXPECT_EQ(item->getType(), element.get());
    EXPECT_EQ(item->getTypeName(), "orderList");
    EXPECT_EQ(item->getMaxSize(), 40);
}

}  // namespace
}  // namespace kxl
