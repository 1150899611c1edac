/*
 * Checks the text form in which a message goes to the log, and the rule that tells which field
 * names are secret. One test puts values in the header, the body, a nested record and a list,
 * dumps the message once and searches the text. It then reads the values back from the message.
 * The second test asks the name rule directly.
 */
#include "gateway/RequestDump.h"

#include <gtest/gtest.h>

#include <string>

#include "tradeagent-api/ListDataImpl.h"
#include "tradeagent-api/MappedMessage.h"
#include "tradeagent-api/MappedRecordData.h"
#include "tradeagent-api/StringData.h"

namespace kxl {
namespace {

std::string textOf(const RecordData& record, const std::string& name) {
    RefCountedPtr<FieldValue> value = record.getFieldValue(name);
    return value ? value->toString() : "<none>";
}

// Guards the session credential (serialNo, in every request's header) and outside text in
// replies, which the dumps wrote in clear and raw: a value with CR LF forged log lines.
TEST(RequestDump, SessionCredentialsAreMaskedAndOutsideTextIsEscaped) {
    RefCountedPtr<MappedMessage> message(new MappedMessage());
    message->header().setMessageTypeId("order/NewOrder");
    message->header().setFieldValue("serialNo", "SN-credential-1");
    message->header().setFieldValue("loginId", "tr01");
    message->setFieldValue("memo", "line\r\n[2000/01/01 00:00:00.000][thr 1]forged");
    // Longer than the dump shows: the checks below want a note of the full 5000 bytes and no run
    // of 4097 'n', so at most 4096 of them may appear in a row.
    message->setFieldValue("note", std::string(5000, 'n'));
    RefCountedPtr<MappedRecordData> nested(new MappedRecordData());
    nested->setFieldValue("addInSerialNo", "SN-credential-2");
    nested->setFieldValue("text", "tab\there");
    message->setFieldValue("inner", nested.get());
    RefCountedPtr<ListDataImpl> rows(new ListDataImpl());
    rows->addElement(new StringData("row\x1b"));
    rows->addElement(new StringData("plain"));
    message->setFieldValue("rows", rows.get());

    const std::string dump = dumpMessageForLog(*message);
    // Both serial numbers share this prefix, so one search covers the header field and the one in
    // the nested record.
    EXPECT_EQ(dump.find("SN-credential"), std::string::npos) << dump;
    EXPECT_NE(dump.find("tr01"), std::string::npos) << dump;
    EXPECT_EQ(dump.find("line\r"), std::string::npos) << dump;
    // The raw string holds backslash letters, not control characters: CR LF must appear as the
    // four characters \r\n, which keeps the value on one log line.
    EXPECT_NE(dump.find(R"(line\r\n[2000/01/01 00:00:00.000][thr 1]forged)"), std::string::npos);
    EXPECT_NE(dump.find(R"(tab\there)"), std::string::npos) << dump;
    EXPECT_NE(dump.find(R"(row\x1b)"), std::string::npos) << dump;
    EXPECT_NE(dump.find("plain"), std::string::npos);
    EXPECT_NE(dump.find("...(5000 bytes in all)"), std::string::npos);
    EXPECT_EQ(dump.find(std::string(4097, 'n')), std::string::npos);
    // Only the dump changes: the message keeps its values.
    EXPECT_EQ(textOf(message->header(), "serialNo"), "SN-credential-1");
    EXPECT_EQ(textOf(*nested, "addInSerialNo"), "SN-credential-2");
    EXPECT_EQ(textOf(*message, "memo"), "line\r\n[2000/01/01 00:00:00.000][thr 1]forged");
    EXPECT_EQ(rows->getElement(0)->toString(), "row\x1b");
}

TEST(RequestDump, SecretFieldNames) {
    for (const char* name : {"password", "newPassword1", "PASSWORD", "serialNo", "SERIALNO",
                             "addInSerialNo", "authcode", "AuthCode"}) {
        EXPECT_TRUE(isSecretFieldName(name)) << name;
    }
    // Fragments of the secret names must not match, or useful fields such as accountNo would be
    // lost from the log.
    for (const char* name : {"serial", "loginId", "accountNo", "pass", "auth", "code"}) {
        EXPECT_FALSE(isSecretFieldName(name)) << name;
    }
}

}  // namespace
}  // namespace kxl
