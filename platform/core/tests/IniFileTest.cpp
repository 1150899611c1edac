#include "platform/core/IniFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/Files.h"

namespace {

namespace fs = std::filesystem;
using platform::IniFile;

// A fresh folder per test, removed afterwards.
class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("kx-ini-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }

    std::string WriteFile(const std::string& name, const std::string& content) const {
        std::ofstream(PathOf(name), std::ios::binary) << content;
        return PathOf(name);
    }

    static std::string ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream buffer;
        buffer << in.rdbuf();
        return buffer.str();
    }

    static std::string WithEndings(const std::vector<std::string>& lines, const std::string& eol) {
        std::string out;
        for (const auto& line : lines) {
            out += line + eol;
        }
        return out;
    }

    static ino_t ReadInode(const std::string& path) {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
    }

    fs::path dir_;
};

const std::vector<std::string> kSample = {
    "; settings of the main window",
    "[Main]",
    "Name = Tokyo  ",
    "Count=42abc",
    "Neg= -17",
    "Empty=",
    "Quoted=\"  spaced  \"",
    "Dup=first",
    "dup=second",
    "Long=ドル円ABC",
    "a line the reader does not know",
    "",
    "[Other]",
    "Key=v",
    "",
    "[main]",
    "Extra=x",
};

TEST_F(IniFileTest, ReadsStringsAsTheProfileFunctionsDo) {
    struct Case {
        const char* section;
        const char* key;
        const char* defaultValue;
        size_t bufferSize;
        const char* expected;
    };
    const Case cases[] = {
        {"Main", "Name", "d", IniFile::kUnlimited, "Tokyo"},
        {"MAIN", "nAmE", "d", IniFile::kUnlimited, "Tokyo"},
        {"Main", "Missing", "def  ", IniFile::kUnlimited, "def"},
        {"Nope", "Name", "def", IniFile::kUnlimited, "def"},
        {"Main", "Empty", "def", IniFile::kUnlimited, ""},
        {"Main", "Dup", "", IniFile::kUnlimited, "first"},
        {"Main", "Quoted", "", IniFile::kUnlimited, "  spaced  "},
        {"Main", "Extra", "d", IniFile::kUnlimited, "d"},  // only the first [Main] counts
        {"Other", "Key", "", IniFile::kUnlimited, "v"},
        // Buffer sizes count CP932 bytes and keep one for the terminator.
        {"Main", "Long", "", 7, "ドル円"},
        {"Main", "Long", "", 6, "ドル"},
        {"Main", "Long", "", 5, "ドル"},
        {"Main", "Long", "", 2, ""},
        {"Main", "Long", "", 1, ""},
        {"Main", "Long", "", 0, ""},
        {"Main", "Name", "", 4, "Tok"},
        {"Main", "Missing", "default", 4, "def"},
    };
    for (const std::string eol : {"\n", "\r\n"}) {
        const IniFile ini(WriteFile("sample.ini", WithEndings(kSample, eol)));
        // One reading of the file answers every case as the reads that open it each time.
        const IniFile::Reading reading = ini.Read();
        for (const auto& c : cases) {
            EXPECT_EQ(ini.GetString(c.section, c.key, c.defaultValue, c.bufferSize), c.expected)
                << c.section << "/" << c.key << " size " << c.bufferSize
                << (eol == "\n" ? " LF" : " CRLF");
            EXPECT_EQ(reading.GetString(c.section, c.key, c.defaultValue, c.bufferSize), c.expected)
                << "one reading: " << c.section << "/" << c.key << " size " << c.bufferSize;
        }
    }
    const IniFile missing(PathOf("missing.ini"));
    EXPECT_EQ(missing.GetString("Main", "Name", "none"), "none");
    EXPECT_EQ(missing.GetInt("Main", "Count", 7), 7);
    EXPECT_EQ(missing.Read().GetString("Main", "Name", "none  "), "none");
    EXPECT_EQ(missing.Read().GetInt("Main", "Count", 7), 7);
    EXPECT_TRUE(missing.GetSectionNames().empty());
    EXPECT_TRUE(missing.GetKeyNames("Main").empty());
}

TEST_F(IniFileTest, ReadsLeadingIntegers) {
    const IniFile ini(WriteFile("int.ini",
                                "[S]\r\nCount=42abc\r\nNeg= -17\r\nWord=abc\r\n"
                                "Empty=\r\nHex=0x10\r\nHuge=4294967297\r\n"));
    struct Case {
        const char* key;
        int32_t expected;
    };
    const Case cases[] = {{"Count", 42}, {"Neg", -17}, {"Word", 0}, {"Empty", 99},
                          {"Hex", 0},    {"Huge", 1},  {"Nope", 99}};
    const IniFile::Reading reading = ini.Read();
    for (const auto& c : cases) {
        EXPECT_EQ(ini.GetInt("S", c.key, 99), c.expected) << c.key;
        EXPECT_EQ(reading.GetInt(" s ", c.key, 99), c.expected) << "one reading: " << c.key;
    }
    // A reading answers from the file as it was read: a later write is not in it.
    ASSERT_TRUE(IniFile(ini.path()).WriteInt("S", "Count", 7));
    EXPECT_EQ(reading.GetInt("S", "Count", 99), 42);
    EXPECT_EQ(ini.Read().GetInt("S", "Count", 99), 7);
}

TEST_F(IniFileTest, ListsSectionsAndKeysOnce) {
    const IniFile ini(WriteFile("sample.ini", WithEndings(kSample, "\n")));
    EXPECT_EQ(ini.GetSectionNames(), (std::vector<std::string>{"Main", "Other"}));
    EXPECT_EQ(ini.GetKeyNames("main"),
              (std::vector<std::string>{"Name", "Count", "Neg", "Empty", "Quoted", "Dup", "Long"}));
    EXPECT_TRUE(ini.GetKeyNames("Nope").empty());
}

TEST_F(IniFileTest, WriteChangesOnlyTheAffectedLines) {
    for (const std::string eol : {"\n", "\r\n"}) {
        IniFile ini(WriteFile("sample.ini", WithEndings(kSample, eol)));
        std::string error;
        ASSERT_TRUE(ini.WriteString("MAIN", "dup", "changed", &error)) << error;
        ASSERT_TRUE(ini.WriteString("Other", "New", "1", &error)) << error;
        ASSERT_TRUE(ini.WriteInt("Added", "Value", -5, &error)) << error;

        std::vector<std::string> expected = kSample;
        expected[7] = "Dup=changed";                      // first duplicate, own spelling
        expected.insert(expected.begin() + 14, "New=1");  // after the last key of [Other]
        expected.insert(expected.end(), {"", "[Added]", "Value=-5"});  // new section at the end
        EXPECT_EQ(ReadFile(ini.path()), WithEndings(expected, eol));
        EXPECT_EQ(ini.GetString("main", "DUP", ""), "changed");
        EXPECT_EQ(ini.GetInt("added", "value", 0), -5);
    }
    // Nothing but the file itself is left in the folder (the temporary file was renamed).
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator{}), 1);
}

TEST_F(IniFileTest, KeepsMixedEndingsBomAndAMissingLastNewline) {
    IniFile ini(WriteFile("mixed.ini", "\xEF\xBB\xBF[A]\r\nx=1\ny=2"));
    EXPECT_EQ(ini.GetString("A", "x", ""), "1");
    ASSERT_TRUE(ini.WriteString("A", "z", "3"));
    EXPECT_EQ(ReadFile(ini.path()), "\xEF\xBB\xBF[A]\r\nx=1\ny=2\r\nz=3\r\n");
}

TEST_F(IniFileTest, CreatesAMissingFile) {
    IniFile ini(PathOf("new.ini"));
    ASSERT_TRUE(ini.WriteString("Main", "Name", "山田"));
    ASSERT_TRUE(ini.WriteString("Main", "Id", "7"));
    EXPECT_EQ(ReadFile(ini.path()), "[Main]\r\nName=山田\r\nId=7\r\n");

    IniFile nowhere(PathOf("no-such-folder/new.ini"));
    std::string error;
    EXPECT_FALSE(nowhere.WriteString("Main", "Name", "x", &error));
    EXPECT_NE(error.find("no-such-folder"), std::string::npos) << error;
}

// A settings file past the size limit is never read into memory: reads give the defaults, and a
// write fails with the limit named and leaves the file as it was.
TEST_F(IniFileTest, AFileLargerThanASettingsFileIsNotRead) {
    const std::string huge =
        "[Main]\r\nName=Tokyo\r\n" + std::string(platform::kMaxSettingsFileBytes, ';');
    IniFile ini(WriteFile("huge.ini", huge));
    EXPECT_EQ(ini.GetString("Main", "Name", "none"), "none");
    EXPECT_TRUE(ini.GetSectionNames().empty());
    std::string error;
    EXPECT_FALSE(ini.WriteString("Main", "Name", "Osaka", &error));
    EXPECT_NE(error.find("limit"), std::string::npos) << error;
    EXPECT_EQ(ReadFile(ini.path()), huge);
}

TEST_F(IniFileTest, DeletesKeysAndSections) {
    IniFile ini(WriteFile("sample.ini", WithEndings(kSample, "\r\n")));
    ASSERT_TRUE(ini.DeleteKey("main", "DUP"));
    ASSERT_TRUE(ini.DeleteKey("Main", "Missing"));
    ASSERT_TRUE(ini.DeleteKey("Nope", "Name"));
    EXPECT_EQ(ini.GetString("Main", "Dup", "gone"), "gone");  // both duplicates went

    ASSERT_TRUE(ini.DeleteSection("MAIN"));
    EXPECT_EQ(ReadFile(ini.path()),
              WithEndings({"; settings of the main window", "[Other]", "Key=v", ""}, "\r\n"));
    ASSERT_TRUE(ini.DeleteSection("Nope"));
    EXPECT_TRUE(IniFile(PathOf("missing.ini")).DeleteSection("Main"));
    EXPECT_FALSE(fs::exists(PathOf("missing.ini")));
}

// Names given with blanks around them name the same section and key in every function; a
// write with a padded section name used to append a new copy of the section each time.
TEST_F(IniFileTest, BlanksAroundGivenNamesAreIgnoredByEveryFunction) {
    for (const std::string eol : {"\n", "\r\n"}) {
        IniFile ini(WriteFile("sample.ini", WithEndings(kSample, eol)));
        const std::string padded[] = {" Main", "Main ", "\tmain\t", "  MAIN  "};
        for (const std::string& section : padded) {
            EXPECT_EQ(ini.GetString(section, " Name\t", "d"), "Tokyo") << '[' << section << ']';
            EXPECT_EQ(ini.GetInt(section, "  Count ", 0), 42) << '[' << section << ']';
            EXPECT_EQ(ini.GetKeyNames(section).size(), 7u) << '[' << section << ']';
        }
        std::string error;
        for (int round = 0; round < 3; ++round) {
            ASSERT_TRUE(ini.WriteString(padded[round], " Name ", "Osaka", &error)) << error;
            ASSERT_TRUE(ini.WriteString(" Added ", "\tKey ", "1", &error)) << error;
        }
        std::vector<std::string> expected = kSample;
        expected[2] = "Name=Osaka";
        expected.insert(expected.end(), {"", "[Added]", "Key=1"});
        EXPECT_EQ(ReadFile(ini.path()), WithEndings(expected, eol));

        ASSERT_TRUE(ini.DeleteKey(" Added", "Key\t", &error)) << error;
        ASSERT_TRUE(ini.DeleteSection("\tMain ", &error)) << error;
        EXPECT_EQ(ini.GetSectionNames(), (std::vector<std::string>{"Other", "Added"}));
        EXPECT_TRUE(ini.GetKeyNames("Added").empty());
    }
}

// A file whose last line ends in a bare CR: that CR ends the line (it is no part of the value),
// and a line added after it keeps that CR and ends with the file's first line break, so no other
// line changes. It used to stay glued to the value, and the appended line then changed it.
TEST_F(IniFileTest, ALastLineEndedByABareCrKeepsItsValueWhenALineIsAdded) {
    struct Case {
        const char* name;
        const char* before;
        const char* section;  // of the written key "n=x"
        const char* after;
    };
    const Case cases[] = {
        {"LF file, key appended", "[s]\nk=v\r", "s", "[s]\nk=v\rn=x\n"},
        {"CRLF file, key appended", "[s]\r\nk=v\r", "s", "[s]\r\nk=v\rn=x\r\n"},
        {"LF file, section appended", "[s]\nk=v\r", "t", "[s]\nk=v\r\n[t]\nn=x\n"},
        {"CRLF file, section appended", "[s]\r\nk=v\r", "t", "[s]\r\nk=v\r\r\n[t]\r\nn=x\r\n"},
        {"single line, its CR is the file's break", "[s]\r", "s", "[s]\rn=x\r"},
        {"key after a later section", "[s]\nk=v\n[u]\nw=1\r", "s", "[s]\nk=v\nn=x\n[u]\nw=1\r"},
    };
    // Every key of the file with its value, as "section/key=value" lines.
    const auto allValues = [](const IniFile& ini) {
        std::string out;
        for (const std::string& section : ini.GetSectionNames()) {
            for (const std::string& key : ini.GetKeyNames(section)) {
                out += section + "/" + key + "=" + ini.GetString(section, key, "none") + "\n";
            }
        }
        return out;
    };
    for (const auto& c : cases) {
        IniFile ini(WriteFile("cr.ini", c.before));
        const std::string valuesBefore = allValues(ini);
        std::string error;
        ASSERT_TRUE(ini.WriteString(c.section, "n", "x", &error)) << c.name << ": " << error;
        EXPECT_EQ(ReadFile(ini.path()), c.after) << c.name;
        ASSERT_TRUE(ini.DeleteKey(c.section, "n", &error)) << c.name << ": " << error;
        EXPECT_EQ(allValues(ini), valuesBefore) << c.name;
    }
    // The value itself never holds the CR.
    EXPECT_EQ(IniFile(WriteFile("cr.ini", "[s]\nk=v\r")).GetString("s", "k", ""), "v");
}

// Every line break a file may use (CR, LF, CRLF, and any mix of them) ends a line on reading and
// stays as it was on writing; new lines take the file's first break. A file whose lines end
// with bare CRs used to read as one line, so a write of one key replaced every key after it.
TEST_F(IniFileTest, EveryKindOfLineBreakEndsALineAndSurvivesAWrite) {
    const std::vector<std::string> lines = {"[Main]", "Name=Tokyo", "Count=3",
                                            "",       "[Other]",    "Key=v"};
    struct Case {
        const char* name;
        std::vector<std::string> breaks;  // one per line
    };
    const Case cases[] = {
        {"CR", {"\r", "\r", "\r", "\r", "\r", "\r"}},
        {"LF", {"\n", "\n", "\n", "\n", "\n", "\n"}},
        {"CRLF", {"\r\n", "\r\n", "\r\n", "\r\n", "\r\n", "\r\n"}},
        {"mixed", {"\n", "\r", "\r\n", "\n", "\r", "\n"}},
        {"LF then a blank line ended by CR", {"\r\n", "\n", "\n", "\r", "\n", "\r"}},
    };
    const auto join = [](const std::vector<std::string>& text,
                         const std::vector<std::string>& eol) {
        std::string out;
        for (size_t i = 0; i < text.size(); ++i) {
            out += text[i] + eol[i];
        }
        return out;
    };
    for (const auto& c : cases) {
        IniFile ini(WriteFile("breaks.ini", join(lines, c.breaks)));
        EXPECT_EQ(ini.GetSectionNames(), (std::vector<std::string>{"Main", "Other"})) << c.name;
        EXPECT_EQ(ini.GetString("Main", "Name", "none"), "Tokyo") << c.name;
        EXPECT_EQ(ini.GetInt("Main", "Count", -1), 3) << c.name;
        EXPECT_EQ(ini.GetString("Other", "Key", "none"), "v") << c.name;

        std::string error;
        ASSERT_TRUE(ini.WriteInt("Main", "Count", 4, &error)) << c.name << ": " << error;
        ASSERT_TRUE(ini.WriteString("Other", "New", "1", &error)) << c.name << ": " << error;
        ASSERT_TRUE(ini.WriteString("Added", "K", "x", &error)) << c.name << ": " << error;

        std::vector<std::string> text = lines;
        std::vector<std::string> eol = c.breaks;
        text[2] = "Count=4";
        const std::string added = c.breaks.front();
        text.insert(text.end(), {"New=1", "", "[Added]", "K=x"});
        eol.insert(eol.end(), 4, added);
        EXPECT_EQ(ReadFile(ini.path()), join(text, eol)) << c.name;
        EXPECT_EQ(ini.GetString("Main", "Name", "none"), "Tokyo") << c.name;
        EXPECT_EQ(ini.GetString("Other", "Key", "none"), "v") << c.name;
    }
}

// Guards against writes that would add lines: a name or value must stay on its own line.
TEST_F(IniFileTest, RefusesNamesAndValuesThatWouldBreakTheLayout) {
    IniFile ini(WriteFile("sample.ini", WithEndings(kSample, "\n")));
    const std::string before = ReadFile(ini.path());
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    };
    const Case cases[] = {
        {"Main", "Name", "x\n[Evil]"}, {"Main", "Name", "x\ry"},
        {"Main", "a=b", "x"},          {"Main", "", "x"},
        {"Main", "[K]", "x"},          {"Main", ";K", "x"},
        {"Ma]in", "Name", "x"},        {"Ma\nin", "Name", "x"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(ini.WriteString(c.section, c.key, c.value, &error)) << c.section << c.key;
        EXPECT_FALSE(error.empty());
    }
    EXPECT_EQ(ReadFile(ini.path()), before);
}

TEST_F(IniFileTest, WriteEntriesEditsLikeSingleWritesInOneReplacingWrite) {
    IniFile one(WriteFile("one.ini", WithEndings(kSample, "\r\n")));
    IniFile batch(WriteFile("batch.ini", WithEndings(kSample, "\r\n")));
    const std::vector<IniFile::Entry> entries = {
        {"MAIN", "dup", "changed"},
        {"Other", "New", "1"},
        {"Added", "Value", "-5"},
        {"Added", "Value", "6"},  // a later entry for the same key wins
    };
    for (const auto& e : entries) {
        ASSERT_TRUE(one.WriteString(e.section, e.key, e.value));
    }
    ASSERT_TRUE(batch.WriteEntries(entries));
    EXPECT_EQ(ReadFile(batch.path()), ReadFile(one.path()));

    // One entry that cannot be stored leaves the file as it was.
    const std::string before = ReadFile(batch.path());
    std::string error;
    EXPECT_FALSE(batch.WriteEntries(
        std::vector<IniFile::Entry>{{"Main", "Name", "kept"}, {"Main", "Bad", "x\ny"}}, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(ReadFile(batch.path()), before);
}

// Guards the screen close that rewrote (and waited for the disk on) its unchanged settings file:
// values already there leave the file itself in place; a changed one replaces it.
TEST_F(IniFileTest, WritingValuesAlreadyThereLeavesTheFileInPlace) {
    IniFile ini(WriteFile("same.ini", WithEndings(kSample, "\r\n")));
    const auto inode = [&] { return ReadInode(ini.path()); };
    const auto before = inode();
    ASSERT_TRUE(ini.WriteEntries(
        std::vector<IniFile::Entry>{{"main", "Count", "42abc"}, {"Other", "Key", "v"}}));
    ASSERT_TRUE(ini.WriteString("Main", "Empty", ""));
    EXPECT_EQ(before, inode());
    EXPECT_EQ(WithEndings(kSample, "\r\n"), ReadFile(ini.path()));
    ASSERT_TRUE(ini.WriteString("Other", "Key", "w"));
    EXPECT_NE(before, inode());
    EXPECT_EQ("w", ini.GetString("Other", "Key", ""));
}

}  // namespace
