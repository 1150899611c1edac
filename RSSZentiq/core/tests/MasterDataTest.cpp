#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <set>
#include <string>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "KXBizManager/addin/AddinChannel.h"
#include "KXBizManager/addin/AddinChart.h"
#include "RSSZentiq/core/AddinText.h"
#include "RSSZentiq/core/CMasterManager.h"
#include "kxtest/TempDir.h"
#include "platform/core/AppPath.h"

namespace {

tagRSS_MASTER_INFO Product(const std::string& pair, int32_t decimals, const std::string& tick) {
    tagRSS_MASTER_INFO row{};
    PutRssText(row.currencyPair, pair);
    PutRssText(row.tickPrice, tick);
    row.priceDecimals = decimals;
    return row;
}

// A program folder with Data/CodeInfo.dat and Data/ErrorMessage.dat as the program ships them.
class MasterDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::mkdir(program.file("Data").c_str(), 0700);
        Write("CodeInfo.dat",
              "#売買\n1=売\n3=買\n売=1\n買=3\nno key here\n#\n tick=TK \n#サマリ種別\ntick=TK\n"
              "#詳細表示区分\n0=注文\n");
        Write("ErrorMessage.dat",
              "7001   %sを入力してください。\n0016   開始日が\\n終了日より後です。\n"
              "0099   \n7777   %d%n%s と %s\nshort\n");
        master.SetProgramFolder(program.path());
        master.ReloadMasterFiles();
    }
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(program.file("Data/" + name)) << text;
    }
    kxtest::TempDir program;
    rss::CMasterManager master;
};

TEST_F(MasterDataTest, CodesAreFoundWhateverTheCaseWithAnEmptyOrDashDefault) {
    struct Case {
        const char* category;
        const char* code;
        bool emptyDefault;
        const char* text;
    };
    const Case cases[] = {
        {"売買", "買", true, "3"},          {"売買", "3", false, "買"},
        {"売買", "円", true, ""},           {"売買", "円", false, "-"},
        {"サマリ種別", "TICK", true, "TK"}, {"サマリ種別", "tick", true, "TK"},
        {"サマリ種別", "Tick", true, "TK"}, {"無い分類", "1", false, "-"},
        {"売買", "TICK", true, "TK"},  // "#" alone keeps 売買 open; its trimmed line counts
    };
    for (const Case& c : cases) {
        EXPECT_EQ(master.GetCodeToStr(c.category, c.code, c.emptyDefault), c.text)
            << c.category << " " << c.code;
    }
    EXPECT_EQ(master.GetCodeList("詳細表示区分"), std::vector<std::string>{"0=注文"});

    // Reloaded after a category vanished from the file: its lookups answer the default.
    Write("CodeInfo.dat", "#売買\n1=売\n");
    master.ReloadMasterFiles();
    EXPECT_EQ(master.GetCodeToStr("サマリ種別", "TICK", true), "");
    EXPECT_EQ(master.GetCodeToStr("売買", "1", true), "売");
}

// Message texts come from a file: only "%s" is filled, every other "%" stays as written (the
// texts were used as printf formats, so "%d%n" in a message read and wrote through garbage).
TEST_F(MasterDataTest, MessagesFillOnlyPercentS) {
    EXPECT_EQ(master.GetErrorMessage(" 7001 ", {"数量"}), "数量を入力してください。");
    EXPECT_EQ(master.GetErrorMessage("0016"), "開始日が\n終了日より後です。");
    EXPECT_EQ(master.GetErrorMessage("0099"), "");
    EXPECT_EQ(master.GetErrorMessage("7777", {"A"}), "%d%nA と ");
    EXPECT_EQ(master.GetErrorMessage("9999", {"A"}), "");
}

TEST_F(MasterDataTest, TheProgramFolderIsUsedOnlyWhenItIsAPlainExistingAbsoluteFolder) {
    const std::string install = platform::GetAppPath() + "/Data";
    EXPECT_EQ(rss::CMasterManager::DataFolderFor(program.path()), program.path() + "/Data");
    EXPECT_EQ(rss::CMasterManager::DataFolderFor(program.path() + "/"), program.path() + "/Data");
    EXPECT_EQ(rss::CMasterManager::DataFolderFor("/"), "/Data");
    EXPECT_EQ(rss::CMasterManager::DataFolderFor(""), install);
    EXPECT_EQ(rss::CMasterManager::DataFolderFor("relative/folder"), install);
    EXPECT_EQ(rss::CMasterManager::DataFolderFor(program.path() + "/Data/.."), install);
    EXPECT_EQ(rss::CMasterManager::DataFolderFor(program.path() + "/missing"), install);
    rss::CMasterManager elsewhere;
    elsewhere.SetProgramFolder("../" + program.path());
    EXPECT_EQ(elsewhere.DataFolder(), install);
}

// The price format comes from the record's decimals; decimals outside 0..10 (a peer's number
// that went straight into "%.<d>f") make the product unknown.
TEST_F(MasterDataTest, ProductsWithDecimalsOutsideTheRangeCountAsUnknown) {
    master.StoreMasterRow(Product("USD/JPY", 3, "0.001"));
    master.StoreMasterRow(Product("BAD/ONE", 11, "1"));
    master.StoreMasterRow(Product("BAD/TWO", -1, "1"));
    EXPECT_FALSE(master.StoreMasterRow(Product("", 2, "1")));
    EXPECT_EQ(master.GetPriceFormat("USD/JPY"), "%.3f");
    EXPECT_EQ(master.FormatPrice("USD/JPY", 110.5), "110.500");
    EXPECT_EQ(master.GetPriceFormat("EUR/JPY"), "");
    for (const char* bad : {"BAD/ONE", "BAD/TWO"}) {
        EXPECT_EQ(master.GetCurrencyInfo(bad), nullptr) << bad;
        EXPECT_EQ(master.GetPriceFormat(bad), "") << bad;
        EXPECT_EQ(rss::GetMidPriceText(master, bad, "1.5", "1.7"), "") << bad;
    }
    EXPECT_EQ(master.GetAllCurrencyInfo().size(), 3u);
}

TEST(AddinText, HelpersCases) {
    rss::CMasterManager master;
    master.StoreMasterRow(Product("USD/JPY", 3, "0.001"));
    master.StoreMasterRow(Product("EUR/USD", 2, "0.01"));

    EXPECT_EQ(rss::FormatDateText(" 20260102 "), "2026/01/02");
    EXPECT_EQ(rss::FormatDateText("202601"), "2026/01");
    EXPECT_EQ(rss::FormatDateText(""), "");

    struct Mid {
        const char* symbol;
        const char* bid;
        const char* ask;
        const char* mid;
    };
    for (const Mid& c :
         {Mid{"USD/JPY", "150.123", "150.126", "150.1245"},
          Mid{"USD/JPY", "150.123", "0", "150.123"}, Mid{"USD/JPY", "0.000", "150.126", "150.126"},
          Mid{"USD/JPY", "99999.999", "99999.999", "99999.9990"},
          // An unknown symbol's mid price is empty (it was the bid formatted
          // with a format holding no conversion).
          Mid{"XYZ/JPY", "1.5", "1.7", ""}}) {
        EXPECT_EQ(rss::GetMidPriceText(master, c.symbol, c.bid, c.ask), c.mid)
            << c.symbol << " " << c.bid << " " << c.ask;
    }

    struct Spin {
        const char* symbol;
        const char* text;
        int32_t delta;
        const char* next;
    };
    for (const Spin& c :
         {Spin{"EUR/USD", "99999.99", 1, "99999.99"}, Spin{"EUR/USD", "0.01", -1, "0.01"},
          Spin{"EUR/USD", "1.50", 1, "1.51"}, Spin{"EUR/USD", "0", -1, "0.00"},
          Spin{"USD/JPY", "150.123", -1, "150.122"}, Spin{"XYZ/JPY", "1.25", 1, "1.26"},
          Spin{"XYZ/JPY", "7", -1, "6"}, Spin{"XYZ/JPY", "0", -1, "0"},
          Spin{"XYZ/JPY", "9.99", 1, "9.99"}}) {
        EXPECT_EQ(rss::GetSpinPriceText(master, c.symbol, c.text, c.delta, 4), c.next)
            << c.symbol << " " << c.text << " " << c.delta;
    }

    struct Amount {
        const char* text;
        int32_t delta;
        const char* next;
    };
    for (const Amount& c : {Amount{"99999", 1, "99999"}, Amount{"1", -1, "1"}, Amount{"", 1, "1"},
                            Amount{"", -1, "1"}, Amount{"5", 1, "6"}, Amount{"5", -1, "4"},
                            Amount{"-7", 1, "1"}, Amount{"99999999999999999999", -1, "99999"}}) {
        EXPECT_EQ(rss::GetSpinAmountText(c.text, c.delta), c.next) << c.text << " " << c.delta;
    }

    std::vector<std::string> pieces;
    rss::SplitString("a, b,,c,", ",", pieces);
    EXPECT_EQ(pieces, (std::vector<std::string>{"a", "b", "", "c"}));

    EXPECT_EQ(rss::GetAddInPath(), platform::GetAppPath() + "/RSS/");
}

}  // namespace

// The shipped code file knows every modification text the order-change page of the function
// chooser writes, the price-and-amount one with its half-width "&" as the page writes it.
TEST(ShippedCodeFile, KnowsEveryModificationTheChangePageWrites) {
    rss::CMasterManager master;
    master.SetProgramFolder(KX_RESOURCES_DIR);
    master.ReloadMasterFiles();
    const std::pair<const char*, const char*> cases[] = {
        {"価格", "0"}, {"数量", "1"}, {"価格&数量", "2"}, {"価格＆数量", "2"}, {"有効期限", "3"}};
    for (const auto& [text, code] : cases) {
        EXPECT_EQ(master.GetCodeToStr("注文変更", text, true), code) << text;
    }
}

// Every bar kind the argument wizard offers finds a code in the shipped file that the program's
// chart-bar reader takes, and every line of the group pairs such a code with an offered kind (the
// daily, weekly and monthly codes once were "D", "W" and "M", which the reader refuses).
TEST(ShippedCodeFile, BarKindsAreThePeriodsTheChartReaderTakes) {
    QFile table(QString::fromStdString(std::string(KX_SOURCE_DIR) + "/../calc/functions.json"));
    ASSERT_TRUE(table.open(QIODevice::ReadOnly));
    std::set<std::string> offered;
    for (const QJsonValue function :
         QJsonDocument::fromJson(table.readAll())["functions"].toArray())
        for (const QJsonValue argument : function["args"].toArray())
            if (argument["name"].toString() == "SummaryType")
                for (const QJsonValue choice : argument["choices"].toArray())
                    offered.insert(choice.toString().toStdString());
    ASSERT_EQ(offered.size(), 11u);

    rss::CMasterManager master;
    master.SetProgramFolder(KX_RESOURCES_DIR);
    master.ReloadMasterFiles();
    for (const std::string& kind : offered) {
        const std::string code = master.GetCodeToStr("サマリ種別", kind, true);
        EXPECT_TRUE(IsRssChartPeriod(code)) << kind << " gives '" << code << "'";
    }
    const std::vector<std::string> lines = master.GetCodeList("サマリ種別");
    EXPECT_EQ(lines.size(), 2 * offered.size());
    for (const std::string& line : lines) {
        const std::size_t equals = line.find('=');
        ASSERT_NE(equals, std::string::npos) << line;
        const std::string key = line.substr(0, equals);
        const std::string value = line.substr(equals + 1);
        const bool kindToCode = offered.count(key) && IsRssChartPeriod(value);
        const bool codeToKind = IsRssChartPeriod(key) && offered.count(value);
        EXPECT_TRUE(kindToCode || codeToKind) << line;
    }
}
