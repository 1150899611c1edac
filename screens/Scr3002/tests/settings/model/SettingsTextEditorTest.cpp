// The indexed settings writer gives the text SetValue gives, write for write, over texts shaped
// like the settings files and their odd corners.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Scr3002/settings/ChartSettingsText.h"

namespace {

using namespace scr3002;

struct Write {
    const char* section;
    const char* key;
    const char* value;
};

TEST(SettingsTextEditor, WritesWhatSetValueWrites) {
    const std::vector<Write> writes = {
        {"A", "x", "1"},           // an existing key
        {"A", "new", "2"},         // a new key at the end of its section
        {"B", "y", "3"},           // a section that appears twice: the first one
        {"C", "z", "4"},           // a new section at the end
        {"C", "z", "5"},           // written again
        {"A", "x", "6"},           // back to an earlier section
        {"A", "k=v", "7"},         // a key holding "="
        {"A", "multi", "a\r\nb"},  // a value that breaks the line
        {"D", "[k", "8"},          // a key that starts a section line
        {"A", "after", "9"},       // after those, the index still holds
    };
    const char* texts[] = {
        "",
        "\r\n",
        "plain line\r\n[A]\r\nx=0\r\nxx=0\r\n[B]\r\ny=0\r\n[B]\r\ny=9\r\n",
        "[A]\r\nx=0\r\n[B]\r\ny=0",  // the last line without its line end
        "[A]x\r\nx=0\r\n[A]\r\nk=v=1\r\n[A]",
        "[B]\r\n\r\n[A]\r\n\r\nx=\r\n",
    };
    for (const char* original : texts) {
        SCOPED_TRACE(original);
        std::string expected = original;
        SettingsTextEditor editor(original);
        for (const Write& w : writes) {
            SetValue(w.section, w.key, w.value, expected);
            editor.SetValue(w.section, w.key, w.value);
            ASSERT_EQ(expected, editor.Text()) << w.section << " " << w.key;
        }
        std::string value;
        EXPECT_TRUE(GetValueString("A", "after", editor.Text(), value));
        EXPECT_EQ("9", value);
    }
}

}  // namespace
