// The scoped hand-over of a record to a screen being opened.
#include "KXCommonLib/kit/ScopedLinkHandOver.h"

#include <gtest/gtest.h>

#include "KXCommonLib/kit/DialogLinkItems.h"
#include "KXCommonLib/link/CDataLinkManager.h"
#include "forms/CKXFormViewTestSupport.h"
#include "platform/core/QtMessagePump.h"

namespace linkhandovertest {

struct Record {
    const char* pair = "USD/JPY";
};

// Guards: the opener's stack address left in the link store after the open returned, and a
// record the store took to own (it would free the opener's memory later).
TEST(LinkHandOver, TheOpenedScreenReadsTheRecordAndNothingOfItStaysInTheStore) {
    formtest::UseTestInstall();
    platform::QtMessagePump pump;
    formtest::RecordingHost host;
    auto* opener = new formtest::LogForm;  // owned by host
    opener->Create(&host, platform::ui::Rect{0, 0, 50, 20});
    const std::string key = "LINK_HANDOVER_TEST";

    Record record;
    void* read = nullptr;
    {
        ScopedLinkHandOver handOver(*opener, key, &record);
        // What the opened screen does while it opens.
        EXPECT_TRUE(DataLinkManager()->GetLinkDataItemPtr(key, read));
    }
    EXPECT_EQ(&record, read);

    // An opened screen that did not read the item: after the guard nothing is left to find.
    { ScopedLinkHandOver handOver(*opener, key, &record); }
    void* left = &record;
    EXPECT_TRUE(DataLinkManager()->GetLinkDataItemPtr(key, left));
    EXPECT_EQ(nullptr, left);
    // The store never owned the record: freeing owned items leaves it alone.
    DataLinkManager()->FreeOwnedItems();
    EXPECT_STREQ("USD/JPY", record.pair);
}

// Guards: a dialog that reads an item a second time (its layout, then its fill) and finds the
// store emptied by the first read.
TEST(LinkHandOver, ADialogReadsEachItemOnceAndKeepsWhatItRead) {
    formtest::UseTestInstall();
    platform::QtMessagePump pump;
    formtest::RecordingHost host;
    auto* opener = new formtest::LogForm;  // owned by host
    opener->Create(&host, platform::ui::Rect{0, 0, 50, 20});
    auto* dialog = new formtest::LogForm;
    dialog->Create(&host, platform::ui::Rect{0, 0, 50, 20});

    Record record;
    opener->SetLinkDataItem("LINK_HANDOVER_TEXT", "1", 1, 0);
    ScopedLinkHandOver handOver(*opener, "LINK_HANDOVER_RECORD", &record);
    DialogLinkItems items(*dialog);
    for (int read = 0; read < 2; ++read) {
        EXPECT_EQ("1", items.Text("LINK_HANDOVER_TEXT")) << read;
        EXPECT_EQ(&record, items.Pointer<Record>("LINK_HANDOVER_RECORD")) << read;
    }
    EXPECT_EQ("", items.Text("LINK_HANDOVER_NEVER_STORED"));
    std::string left = "unread";
    EXPECT_TRUE(dialog->GetLinkDataItem("LINK_HANDOVER_TEXT", left));
    EXPECT_EQ("", left) << "the store emptied the text when the dialog read it";
}

// Guards: a mode text left behind by a screen that did not open, or by one that never reads the
// key, which the next screen reading the key took as its own mode.
TEST(LinkHandOver, AHandedTextIsReadWhileTheScreenOpensAndWithdrawnAfter) {
    formtest::UseTestInstall();
    platform::QtMessagePump pump;
    formtest::RecordingHost host;
    auto* opener = new formtest::LogForm;  // owned by host
    opener->Create(&host, platform::ui::Rect{0, 0, 50, 20});
    const std::string key = "LINK_HANDOVER_MODE";
    const auto read = [&] {
        std::string value = "unread";
        DataLinkManager()->GetLinkDataItem(key, value);
        return value;
    };

    {
        ScopedLinkText mode(*opener, key, "2");
        // What the opened screen does while it opens.
        EXPECT_EQ("2", read());
    }
    EXPECT_EQ("", read());
    // A screen that did not open, or does not read the key: nothing is left for the next reader.
    { ScopedLinkText mode(*opener, key, "1"); }
    EXPECT_EQ("", read());
}

}  // namespace linkhandovertest
