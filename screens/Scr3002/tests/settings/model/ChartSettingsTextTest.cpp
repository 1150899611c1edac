// The chart settings text: the getters and SetValue over texts shaped like the settings files
// (CR LF lines, sections, a last line without a line end), and the colour and key-word helpers.

#include <gtest/gtest.h>

#include <string>

#include "Scr3002/settings/ChartSettingsText.h"

namespace {

using namespace scr3002;

// One text is read by both the integer and the string getter, and each has its own found flag
// because they can disagree: for "A=" the string getter finds an empty value while the integer
// getter reports nothing and gives the default.
struct GetCase {
    const char* name;
    const char* text;
    const char* section;
    const char* key;
    // True means only that the value is not empty, not that it is a number: "  x y " counts as
    // found and reads as 0. Blanks are skipped wherever they stand, so " 1 2" reads as 12.
    bool intFound;
    int intValue;  // GetValue with the default -7
    bool stringFound;
    const char* stringValue;
};

// Keys are found only at a line start inside their own section, by every getter.
const GetCase kGetCases[] = {
    {"missing section", "[T]\r\nA=1\r\n", "S", "A", false, -7, false, ""},
    {"missing key", "[S]\r\nB=1\r\n", "S", "A", false, -7, false, ""},
    {"blanks inside the number", "[S]\r\nA= 1 2\r\n", "S", "A", true, 12, true, " 1 2"},
    {"last line without line end", "[S]\r\nA=42", "S", "A", true, 42, true, "42"},
    {"empty value", "[S]\r\nA=\r\n", "S", "A", false, -7, true, ""},
    {"tail of a longer key", "[S]\r\nXA=5\r\n", "S", "A", false, -7, false, ""},
    {"key of the next section", "[S]\r\n[T]\r\nA=3\r\n", "S", "A", false, -7, false, ""},
    {"same key in two sections", "[T]\r\nA=1\r\n[S]\r\nA=2\r\n", "S", "A", true, 2, true, "2"},
    {"header text inside a value", "[U]\r\nN=[S]\r\n[S]\r\nA=9\r\n", "S", "A", true, 9, true, "9"},
    {"value kept verbatim", "[S]\r\nA=  x y \r\n", "S", "A", true, 0, true, "  x y "},
};

TEST(ChartSettingsText, GettersFindKeysOnlyAtALineStartOfTheirSection) {
    for (const GetCase& c : kGetCases) {
        SCOPED_TRACE(c.name);
        int number = 0;
        EXPECT_EQ(c.intFound, GetValue(c.section, c.key, -7, c.text, number));
        EXPECT_EQ(c.intValue, number);
        // Starts non-empty so that the cases without the key prove the getter clears its output
        // instead of leaving the old text.
        std::string value = "stale";
        EXPECT_EQ(c.stringFound, GetValueString(c.section, c.key, c.text, value));
        EXPECT_EQ(c.stringValue, value);
    }
}

TEST(ChartSettingsText, FloatAndColourGetters) {
    float real = 0;
    // The result and the output are separate: here the call returns false, yet the output holds
    // the parsed 0.5 and not the default 1.
    EXPECT_FALSE(GetValueFloat("S", "A", 1, "[S]\r\nA=0.5\r\n", real));
    EXPECT_FLOAT_EQ(0.5f, real);
    EXPECT_TRUE(GetValueFloat("S", "A", 0, "[S]\r\nA= 2.25\r\n", real));
    EXPECT_FLOAT_EQ(2.25f, real);
    // A missing key stores the default, replacing the 2.25 left by the call before.
    EXPECT_FALSE(GetValueFloat("S", "B", 3, "[S]\r\nA=2\r\n", real));
    EXPECT_FLOAT_EQ(3.0f, real);

    ColorRef colour = 99;
    EXPECT_TRUE(GetColor("S", "C", "[S]\r\nC=RGB( 255 , 0 , 18 )\r\n", colour));
    EXPECT_EQ(MakeRgb(255, 0, 18), colour);
    // An empty colour returns false and also sets the output to 0, which is black, so the previous
    // colour does not survive a failed read.
    EXPECT_FALSE(GetColor("S", "C", "[S]\r\nC=\r\n", colour));
    EXPECT_EQ(0u, colour);
    EXPECT_FALSE(GetColor("S", "C", "[S]\r\n[T]\r\nC=RGB(1,2,3)\r\n", colour));
}

// The whole text is compared afterwards, so a case also fixes the neighbouring lines, their order
// and their line ends.
struct SetCase {
    const char* name;
    const char* before;
    const char* section;
    const char* key;
    const char* value;
    const char* after;
};

// Replacing a value leaves the end of its line as it was: "A=old" without CR LF becomes "A=new"
// without CR LF. Adding a key after such a line first ends that line, then writes its own with CR
// LF.
const SetCase kSetCases[] = {
    {"empty text", "", "S", "A", "1", "[S]\r\nA=1\r\n"},
    {"replace in place", "[S]\r\nA=1\r\nB=2\r\n", "S", "A", "22", "[S]\r\nA=22\r\nB=2\r\n"},
    {"new section at the end", "[S]\r\nA=2\r\n", "T", "B", "x", "[S]\r\nA=2\r\n[T]\r\nB=x\r\n"},
    {"new key before the next section", "[S]\r\nA=1\r\n[T]\r\nB=2\r\n", "S", "C", "3",
     "[S]\r\nA=1\r\nC=3\r\n[T]\r\nB=2\r\n"},
    {"last line without line end", "[S]\r\nA=old", "S", "A", "new", "[S]\r\nA=new"},
    {"new key after a last line without line end", "[S]\r\nA=old", "S", "B", "b",
     "[S]\r\nA=old\r\nB=b\r\n"},
    {"empty value filled", "[S]\r\nA=\r\n", "S", "A", "5", "[S]\r\nA=5\r\n"},
    // A longer key ending in the name is another key: A gets its own line.
    {"tail of a longer key", "[S]\r\nXA=5\r\n", "S", "A", "1", "[S]\r\nXA=5\r\nA=1\r\n"},
    // The key of the following section is not the section's own.
    {"key only in the next section", "[S]\r\n[T]\r\nA=3\r\n", "S", "A", "1",
     "[S]\r\nA=1\r\n[T]\r\nA=3\r\n"},
};

TEST(ChartSettingsText, SetValueWritesOrReplacesOneLine) {
    for (const SetCase& c : kSetCases) {
        SCOPED_TRACE(c.name);
        std::string text = c.before;
        SetValue(c.section, c.key, c.value, text);
        EXPECT_EQ(c.after, text);
        // Reading back through the getter ties both sides to the same rule for where a key may
        // stand.
        std::string back;
        EXPECT_TRUE(GetValueString(c.section, c.key, text, back));
        EXPECT_EQ(c.value, back);
    }
}

// The first call creates section and key from an empty text; the second must find that line and
// replace it, or repeated saves would pile up duplicates.
TEST(ChartSettingsText, SetValueTwiceLeavesOneLine) {
    std::string text;
    SetValue("S", "A", "1", text);
    SetValue("S", "A", "2", text);
    EXPECT_EQ("[S]\r\nA=2\r\n", text);
}

TEST(ChartSettingsText, ColoursAndKeyWords) {
    EXPECT_EQ(0u, ConvertToRGB("RGB(0,0,0)"));
    EXPECT_EQ(MakeRgb(255, 0, 18), ConvertToRGB("RGB( 255 , 0 , 18 )"));
    EXPECT_EQ(MakeRgb(1, 0, 0), ConvertToRGB("RGB(257,,"));  // low 8 bits, empty pieces 0
    // Text without numbers gives the same 0 as real black, so the result alone cannot tell them
    // apart.
    EXPECT_EQ(0u, ConvertToRGB("none"));
    EXPECT_EQ("RGB(255,0,18)", ConvertToString(MakeRgb(255, 0, 18)));
    EXPECT_EQ("RGB(106,106,117)", ConvertToString(ConvertToRGB("RGB(106,106,117)")));

    EXPECT_EQ("ContractSell_Settle", GetFontKeyString(0, 3));
    // A second argument with no suffix of its own, here 9, leaves the bare prefix chosen by the
    // first.
    EXPECT_EQ("Order", GetFontKeyString(1, 9));
    EXPECT_EQ("OrderBuy", GetFontKeyString(1, 2));

    EXPECT_EQ("BOLLINGERBAND", GetJipyoEnglishName(13));
    EXPECT_EQ("HLBAND", GetJipyoEnglishName(75));
    // A kind without a name gives an empty string, and so does a negative one, so the lookup must
    // tolerate numbers outside its range.
    EXPECT_EQ("", GetJipyoEnglishName(3));
    EXPECT_EQ("", GetJipyoEnglishName(-1));
}

}  // namespace
