#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "KXBizManager/master/CodeInfoTable.h"
#include "KXBizManager/master/ErrorMessageTable.h"
#include "KXBizManager/master/MasterDataFiles.h"
#include "kxtest/TempDir.h"
#include "kxtest/TextShape.h"

namespace {

TEST(CodeInfoTable, GroupsCodesAndLines) {
    CodeInfoTable table;
    table.Parse(
        "ignored=before any group\r\n"
        "#売買\r\n"
        "  1=売  \r\n"
        "3=買\n"
        "no equals sign\n"
        "#\n"      // a lone "#" neither starts nor ends a group
        "x=a=b\n"  // the first "=" splits
        "A#B\n"    // "#" after the first character: a group named "#B"
        "k=v\n"
        "#Twice\n"
        "old=1\n"
        "#Twice\n"  // a group seen again replaces the earlier one
        "new=2\n");
    EXPECT_EQ(table.GetCodeToStr("売買", "1"), "売");
    EXPECT_EQ(table.GetCodeToStr("売買", "3"), "買");
    EXPECT_EQ(table.GetCodeToStr("売買", "x"), "a=b");
    EXPECT_EQ(table.GetCodeToStr("売買", "2"), "-");
    EXPECT_EQ(table.GetCodeToStr("nope", "1"), "-");
    EXPECT_EQ(table.GetCodeToStr("", "ignored"), "-");
    EXPECT_EQ(table.GetCodeToStr("#B", "k"), "v");
    EXPECT_EQ(table.GetCodeToStr("Twice", "old"), "-");
    EXPECT_EQ(table.GetCodeToStr("Twice", "new"), "2");

    std::vector<std::string> lines{"kept"};
    table.GetCodeList("absent", lines);
    EXPECT_EQ(lines, std::vector<std::string>{"kept"});
    table.GetCodeList("売買", lines);
    EXPECT_EQ(lines, (std::vector<std::string>{"1=売", "3=買", "x=a=b"}));
}

TEST(ErrorMessageTable, LinesCodesAndBreaks) {
    ErrorMessageTable table;
    table.Parse(
        "7001   %sを入力してください。\n"
        "12345\n"  // six characters or fewer: ignored
        "123456\n"
        "1234567\n"  // exactly seven: the code with an empty message
        "9998   two\\nlines\r\n"
        "7001   later wins\n"
        "日本語コード本文\n");  // seven characters, not bytes, make the code
    EXPECT_EQ(table.Count(), 4u);
    ASSERT_NE(table.Find("1234567"), nullptr);
    EXPECT_EQ(*table.Find("1234567"), "");
    EXPECT_EQ(table.Find("123456"), nullptr);
    EXPECT_EQ(table.Format("9998"), "two\nlines");  // trailing blanks of the code dropped
    EXPECT_EQ(table.Format("7001"), "later wins");
    EXPECT_EQ(table.Format("日本語コード本"), "文");
    EXPECT_EQ(table.Format("0000", {"x"}), "");
}

// The texts come from a file: only %s and %% are filled, never a printf conversion.
TEST(ErrorMessageTable, FormatFillsOnlyTextPlaceholders) {
    struct Case {
        const char* text;
        std::string expected;
    } const cases[] = {
        {"%sは%s～%sの範囲", "数量は1～99999の範囲"},
        {"100%% %s", "100% 数量"},
        {"%d %n %x %s", "%d %n %x 数量"},  // other conversions stay as text
        {"%s%s%s%s%s", "数量199999"},      // missing arguments fill nothing
        {"end %", "end %"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatMessageText(c.text, {"数量", 1, std::string("99999")}), c.expected)
            << c.text;
}

TEST(MasterDataFiles, DDEItemLines) {
    DDEItemList items;
    ParseDDEItemInfo(
        " Bid : bidStreamingPrice : BID : 70 : 1 : - \n"
        "\n"
        "five:parts:only:1:0:\n"  // the empty sixth part is dropped: ignored
        "mid::EMPTY:2:0:x\n"      // an empty part in the middle is kept
        "short:a:b\n",
        items);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->displayName, "Bid");
    EXPECT_EQ(items[0]->priceKey, "bidStreamingPrice");
    EXPECT_EQ(items[0]->ddeItemName, "BID");
    EXPECT_EQ(items[0]->itemNumber, 70);
    EXPECT_TRUE(items[0]->initialFlag);
    EXPECT_EQ(items[0]->itemText, "-");
    EXPECT_TRUE(items[0]->enabled);
    EXPECT_EQ(items[1]->priceKey, "");
    EXPECT_FALSE(items[1]->initialFlag);
    EXPECT_FALSE(LoadDDEItemInfo("/nonexistent/DDEItemInfo.dat", items));
}

TEST(MasterDataFiles, DefaultSounds) {
    kxtest::TempDir app;
    CSoundInfo missing = LoadDefaultSoundInfo(app.path());
    EXPECT_EQ(missing.soundFolder, app.path() + "/Sound/");
    EXPECT_TRUE(missing.newOrderSoundUse && missing.rejectedSoundUse);
    EXPECT_EQ(missing.newOrderSoundFile, "");

    ASSERT_EQ(::mkdir((app.path() + "/Data").c_str(), 0700), 0);
    kxtest::WriteFile(app.file("Data/SoundInfo.ini"),
                      "[FILE]\n0=n.wav\n5=c.wav\n4=x.wav\n2=f.wav\n8=r.wav\n9=other.wav\n");
    CSoundInfo sounds = LoadDefaultSoundInfo(app.path());
    EXPECT_EQ(sounds.newOrderSoundFile, "n.wav");
    EXPECT_EQ(sounds.changeSoundFile, "c.wav");
    EXPECT_EQ(sounds.cancelSoundFile, "x.wav");
    EXPECT_EQ(sounds.fillSoundFile, "f.wav");
    EXPECT_EQ(sounds.rejectedSoundFile, "r.wav");
    EXPECT_FALSE(sounds.fillCancelSoundUse);
    EXPECT_EQ(sounds.fillCancelSoundFile, "");
}

// Many groups sharing the same codes: each pair finds its own text, whichever slot of the lookup
// table it landed in, and a table parsed again knows only its new pairs.
TEST(CodeInfoTable, EveryPairFindsItsOwnText) {
    std::string content;
    for (int g = 0; g < 300; ++g) {
        content += "#group" + std::to_string(g) + "\n";
        for (int c = 0; c <= g % 5; ++c)
            content += std::to_string(c) + "=" + std::to_string(g) + ":" + std::to_string(c) + "\n";
    }
    CodeInfoTable table;
    table.Parse(content);
    for (int g = 0; g < 300; ++g) {
        const std::string group = "group" + std::to_string(g);
        for (int c = 0; c <= 5; ++c) {
            const std::string code = std::to_string(c);
            const std::string want =
                c <= g % 5 ? std::to_string(g) + ":" + code : CodeInfoTable::kMissing;
            ASSERT_EQ(table.GetCodeToStr(group, code), want) << group << " " << code;
        }
    }
    table.Parse("#group7\n9=nine\n");
    EXPECT_EQ(table.GetCodeToStr("group7", "9"), "nine");
    EXPECT_EQ(table.GetCodeToStr("group7", "0"), "-");
    EXPECT_EQ(table.GetCodeToStr("group8", "0"), "-");
    table.Parse("");
    EXPECT_EQ(table.GetCodeToStr("group7", "9"), "-");
}

// The shipped files hold every code group and message code the program looks up.
TEST(ShippedData, CodesAndMessagesThePartsUse) {
    const std::string data = std::string(KX_RESOURCES_DIR) + "/Data/";
    CodeInfoTable codes;
    ASSERT_TRUE(codes.Load(data + "CodeInfo.dat"));
    struct Lookup {
        const char* group;
        const char* code;
        const char* text;
    } const lookups[] = {
        {"売買", "1", "売"},
        {"売買", "3", "買"},
        {"売買", "買", "3"},
        {"新規決済", "0", "新規"},
        {"新規決済", "決済", "1"},
        {"執行条件", "2", "成行"},
        {"執行条件", "トリガ(指値)", "12"},
        {"有効期限", "0", "当日"},
        {"有効期限", "日時指定", "3"},
        {"注文種別", "0", "注文中"},
        {"注文手法2", "3", "OCO"},
        {"トレールステータス", "2", "トレール中"},
        {"取消理由タイプ", "2", "失効"},
        {"トレール注文有無", "有", "1"},
        {"注文変更", "価格＆数量", "2"},
        {"決済指定区分", "不可(オートネッティング)", "1"},
        {"入出金区分", "入金", "0"},
        {"サマリ種別", "TICK", "TK"},
        {"レート種別", "買気配", "0"},
    };
    for (const Lookup& l : lookups)
        EXPECT_EQ(codes.GetCodeToStr(l.group, l.code), l.text) << l.group << " " << l.code;
    for (const char* group : {"注文状況", "注文手法", "詳細表示区分", "摘要"})
        EXPECT_NE(codes.FindGroup(group), nullptr) << group;
    // The order screens fill the expiry combo from the group's first three lines.
    std::vector<std::string> expiry;
    codes.GetCodeList("有効期限", expiry);
    ASSERT_GE(expiry.size(), 3u);
    EXPECT_EQ(expiry[0], "0=当日");

    ErrorMessageTable messages;
    ASSERT_TRUE(messages.Load(data + "ErrorMessage.dat"));
    for (const char* code :
         {"0016", "0048", "1001", "1026", "4006", "4007", "4020", "4053", "4056", "5003", "5004",
          "5006", "5015", "5020", "7001", "7003", "7007", "7012", "7017", "7018", "7019", "7020",
          "7047", "7069", "7077", "7079", "7080", "7086", "7087", "7088", "7089", "7090", "7091",
          "7092", "7094", "7095", "7096", "8000", "8001", "8017", "9001", "9998", "15043", "15044",
          "99991", "99992", "99993", "99994", "99995", "99997", "99998",
          // the gateway's codes by their last seven characters
          "G-02001", "H-04001", "0001001", "0001018", "0002001", "0003006", "0009002"})
        EXPECT_FALSE(messages.Format(code).empty()) << code;
    EXPECT_EQ(messages.Format("7007", {"数量", "1", "99999"}),
              "数量は1～99999の範囲で入力してください。");
    // Every error code of the simulated broker, by its last seven characters.
    const std::string brokerErrors =
        kxtest::ReadFile(std::string(KX_PEERS_DIR) + "/broker/data/errors.json");
    // The codes are the file's names of two capitals, a dash and five to seven digits.
    int brokerCodes = 0;
    for (std::size_t end = brokerErrors.find("\":"); end != std::string::npos;
         end = brokerErrors.find("\":", end + 2)) {
        const std::size_t start = brokerErrors.rfind('"', end - 1) + 1;
        const std::string full = brokerErrors.substr(start, end - start);
        if (!kxtest::HasShape(full, "@@-#####+") || full.size() > 10)
            continue;
        ++brokerCodes;
        EXPECT_FALSE(messages.Format(full.substr(full.size() - 7)).empty()) << full;
    }
    EXPECT_GT(brokerCodes, 30);
    DDEItemList items;
    ASSERT_TRUE(LoadDDEItemInfo(data + "DDEItemInfo.dat", items));
    EXPECT_GE(items.size(), 3u);
}

}  // namespace
