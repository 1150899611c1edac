// 5,000 cash movements in five pages of "asset/GetCashBalanceInfoList" through the cash in/out
// history (screen 3009): the search started, each decoded page read into rows and 64-bit
// totals by the paged list search, then the totals table and the list grid filled once (the
// form's whole work after the replies are decoded), against the gateway agent decoding the same
// five reply bodies into reply messages (form decoding and parse). Both sides run in one process,
// interleaved round by round after a warm-up round; min, median and max of each and the ratio of
// the medians are printed.
//
// Goal: the screen takes at most one and a half times what the decoding takes (ratio <= 1.5).

#include <QApplication>
#include <QWidget>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "KXBizManager/master/CMasterManager.h"
#include "KXCommonLib/reply/ReplyOutcome.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "Rounds.h"
#include "Scr3009Form.h"
#include "platform/core/AppPath.h"
#include "tradeagent-api/ErrorInfo.h"
#include "tradeagent-api/MappedMessage.h"
#include "tradeagent-api/StringUtil.h"
#include "wire/MessageConverter.h"

namespace {

constexpr int kPages = 5;
constexpr int kRowsPerPage = 1000;
constexpr const char* kPath = "asset/GetCashBalanceInfoList";

using MessagePtr = kxl::RefCountedPtr<kxl::VodavoZeverMessage>;

const char* const kColumns[] = {"cashflowId",    "eventDatetime",  "valueYmdDate", "cashflowType",
                                "isPaymentSide", "cashflowAmount", "currency"};
constexpr int kColumnCount = sizeof kColumns / sizeof kColumns[0];

// The form-encoded reply body of a page, prefix included: deposits and withdrawals in turn, of
// every movement type, a few amounts with decimals.
std::string ReplyBody(int page) {
    std::string text = "status\tOK\tpageSize\t1000\ttotalCount\t" +
                       std::to_string(kPages * kRowsPerPage) + "\tpageNo\t" + std::to_string(page) +
                       "\titeratorBase\tcashBalanceInfoList,";
    text += std::to_string(kColumnCount) + "," + std::to_string(kRowsPerPage);
    for (const char* column : kColumns)
        text += std::string("\t") + column;
    static const char* const kTypes[] = {"1", "2", "3", "4", "5", "6", "7", "20", "21"};
    for (int r = 0; r < kRowsPerPage; ++r) {
        const int row = page * kRowsPerPage + r;
        const bool deposit = row % 2 == 0;
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "202403%02d%02d%02d%02d", 1 + row % 28, row % 24,
                      row % 60, (row * 7) % 60);
        char amount[32];
        std::snprintf(amount, sizeof amount, row % 10 == 0 ? "%s%d.%d" : "%s%d%.0d",
                      deposit ? "" : "-", 1000 + (row * 37) % 900000, row % 10 == 0 ? 6 : 0);
        text += "\tCF" + std::to_string(100000 + row);
        text += std::string("\t") + stamp;
        text += std::string("\t") + std::string(stamp).substr(0, 8);
        text += std::string("\t") + kTypes[row % 9];
        text += deposit ? "\t0" : "\t1";
        text += std::string("\t") + amount;
        text += "\tJPY";
    }
    return "responseParameter=" + kxl::StringUtil::urlEncode(text.data(), text.size());
}

kxl::MessageConverter& Converter() {
    static kxl::MessageConverter instance;
    static const bool loaded = [] {
        kxl::ErrorInfo error;
        const std::string path = std::string(KX_RESOURCES_DIR) + "/Data/gwmessagedef.txt";
        if (!instance.loadMessageDef(path.c_str(), &error)) {
            std::fprintf(stderr, "%s\n", error.getErrorMessage().c_str());
            std::exit(1);
        }
        return true;
    }();
    (void)loaded;
    return instance;
}

const std::vector<std::string>& Bodies() {
    static const std::vector<std::string> bodies = [] {
        std::vector<std::string> all;
        for (int page = 0; page < kPages; ++page)
            all.push_back(ReplyBody(page));
        return all;
    }();
    return bodies;
}

MessagePtr Decode(const std::string& body) {
    const std::size_t prefix = std::strlen("responseParameter=");
    kxl::ErrorInfo error;
    const std::string text =
        kxl::StringUtil::urlDecode(body.data() + prefix, body.size() - prefix, &error);
    const kxl::RefCountedPtr<kxl::MappedMessage> reply = Converter().parseCommonGwRawMessage(
        kPath, text.data(), static_cast<unsigned>(text.size()), &error);
    return MessagePtr(reply.get());
}

// The five pages, decoded once: the form's side starts where the agent's decoding ends.
std::vector<MessagePtr> DecodedPages() {
    std::vector<MessagePtr> pages;
    for (const std::string& body : Bodies())
        pages.push_back(Decode(body));
    return pages;
}

// A channel that answers each page request at once with its decoded page.
PagedListChannel AnsweringChannel(const std::vector<MessagePtr>& pages) {
    PagedListChannel channel;
    channel.send = [pages](const MessagePtr& request, ReplyContinuation then) {
        const kxl::RefCountedPtr<kxl::FieldValue> pageNo = request->getFieldValue("pageNo");
        const int page = pageNo ? std::atoi(pageNo->asString().c_str()) : 0;
        then(ReadReplyOutcome(pages[static_cast<std::size_t>(page) % pages.size()], request));
    };
    channel.cancel = [](const std::string&) {};
    return channel;
}

// The form must show every movement and exact totals.
bool Check(const Scr3009Form& form) {
    int64_t deposit = 0;
    int64_t withdrawal = 0;
    for (const CNyuSyutsuKINHistoryInfo& row : form.Rows()) {
        const int64_t yen = CashAmountYen(row.amount);
        if (row.isPaymentSide == "0")
            deposit += yen;
        else
            withdrawal -= yen;
    }
    const int rows = form.List()->GetDataCount(0);
    if (form.Rows().size() != static_cast<std::size_t>(kPages * kRowsPerPage) ||
        rows != kPages * kRowsPerPage || form.Sums().deposit != deposit ||
        form.Sums().withdrawal != withdrawal ||
        form.Totals()->GetCellValue(1, 2) != CashTotalText(deposit - withdrawal)) {
        std::fprintf(stderr, "unexpected list: %zu rows (%d shown), totals %s %s %s\n",
                     form.Rows().size(), rows, form.Totals()->GetCellValue(1, 0).c_str(),
                     form.Totals()->GetCellValue(1, 1).c_str(),
                     form.Totals()->GetCellValue(1, 2).c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    platform::SetAppPathForTesting(KX_RESOURCES_DIR);
    ThemeManager()->ChangeTheme(0);
    ThemeManager()->ChangeThemeImage(0);
    MasterManager()->LoadCodeInfo();
    MasterManager()->LoadErrorMessage();

    const std::vector<MessagePtr> pages = DecodedPages();
    for (const MessagePtr& page : pages) {
        if (!page) {
            std::fprintf(stderr, "a reply body does not decode\n");
            return 1;
        }
    }
    QWidget host;
    host.resize(600, 360);
    auto form = std::make_unique<Scr3009Form>();
    form->SetListChannel(AnsweringChannel(pages));
    if (!form->CreateForm(&host))
        return 1;
    form->OnInitialUpdate();  // the opening search reads the five pages once
    host.show();
    QApplication::processEvents();
    if (!Check(*form)) {
        std::fflush(stderr);
        std::_Exit(1);
    }

    const std::vector<std::string>& bodies = Bodies();
    kxbench::Rounds rounds("5,000 movements in five pages", "ms", 1e3);
    rounds.add("screen reading", kxbench::Timed(5, [&] { form->OnSearch(); }));
    rounds.add("agent decoding", kxbench::Timed(5, [&] {
                   for (const std::string& body : bodies)
                       kxbench::Keep(Decode(body).get());
               }));
    rounds.run(9);
    rounds.print();
    const double ratio = rounds.printRatio("screen reading", "agent decoding");
    std::printf("  goal: at most 1.5 -> %s\n", ratio <= 1.5 ? "met" : "NOT met");
    form->OnDestroy();
    form.reset();
    // The agent's decoder is linked in from its objects beside the agent library the managers
    // load, so both hold the agent's constant objects; the exit skips static destructors, which
    // would free those twice.
    std::fflush(stdout);
    std::_Exit(0);
}
