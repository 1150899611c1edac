#include "platform/core/Files.h"

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "kxtest/TempDir.h"

namespace {

namespace fs = std::filesystem;
using platform::FileAccess;
using platform::ReadFileLimited;
using platform::Result;
using platform::WriteFileAtomically;
using platform::WriteFileAtomicallyWith;

// Makes permission bits bind on this thread even when the tests run as root: drops the
// capabilities that let root read and write past them from the thread's effective set, and
// raises them again at the end of the scope.
class WithoutPermissionOverride {
public:
    WithoutPermissionOverride() {
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        header_.pid = 0;
        ::syscall(SYS_capget, &header_, saved_);
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        ::syscall(SYS_capset, &header_, reduced);
    }
    ~WithoutPermissionOverride() { ::syscall(SYS_capset, &header_, saved_); }

private:
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
};

// Makes every write past limit bytes of any file fail with EFBIG, as a full disk fails a write
// part way, until the end of the scope.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t limit) {
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit reduced = saved_;
        reduced.rlim_cur = limit;
        ::setrlimit(RLIMIT_FSIZE, &reduced);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit saved_{};
    void (*oldHandler_)(int) = nullptr;
};

mode_t ModeOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

struct ReadCase {
    const char* name;
    std::function<std::string(const kxtest::TempDir&)> prepare;  // gives the path to read
    std::size_t limit;
    std::optional<std::string> content;  // expected content; nullopt: expected failure
    int code = 0;                        // the failure's errno
    const char* errorHolds = "";         // a piece of the failure's message
};

TEST(FilesTest, ReadFileLimitedReadsOnlyRegularFilesWithinTheLimit) {
    const auto fileWith = [](std::string bytes) {
        return [bytes](const kxtest::TempDir& dir) {
            kxtest::WriteFile(dir.file("f"), bytes);
            return dir.file("f");
        };
    };
    const std::vector<ReadCase> cases = {
        {"missing", [](const auto& dir) { return dir.file("none"); }, 100, std::nullopt, ENOENT,
         "none"},
        {"empty", fileWith(""), 100, std::string()},
        {"exactly the limit", fileWith("0123456789"), 10, std::string("0123456789")},
        {"binary bytes", fileWith(std::string("a\0b\r\n\xff", 6)), 6,
         std::string("a\0b\r\n\xff", 6)},
        {"one byte over the limit", fileWith("0123456789A"), 10, std::nullopt, EFBIG,
         "holds 11 bytes, more than the 10-byte limit"},
        {"a folder", [](const auto& dir) { return dir.path(); }, 100, std::nullopt, EISDIR,
         "is a folder"},
        // A FIFO without a writer would block an open or read for ever; it is refused at once.
        {"a FIFO",
         [](const auto& dir) {
             ::mkfifo(dir.file("pipe").c_str(), 0600);
             return dir.file("pipe");
         },
         100, std::nullopt, EINVAL, "is not a regular file"},
        // A /proc file reports size 0 but holds more: the read itself must stop at the limit.
        {"a file larger than its reported size", [](const auto&) { return "/proc/self/status"; },
         16, std::nullopt, EFBIG, "more than the 16-byte limit"},
        {"unreadable",
         [](const auto& dir) {
             kxtest::WriteFile(dir.file("secret"), "x");
             ::chmod(dir.file("secret").c_str(), 0);
             return dir.file("secret");
         },
         100, std::nullopt, EACCES, "secret"},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        kxtest::TempDir dir;
        const std::string path = c.prepare(dir);
        WithoutPermissionOverride asPlainUser;
        const Result<std::string> read = ReadFileLimited(path, c.limit);
        if (c.content) {
            ASSERT_TRUE(read.ok()) << read.error().message;
            EXPECT_EQ(*read, *c.content);
        } else {
            ASSERT_FALSE(read.ok()) << "read " << read->size() << " bytes";
            EXPECT_EQ(read.error().code, c.code) << read.error().message;
            EXPECT_NE(read.error().message.find(c.errorHolds), std::string::npos)
                << read.error().message;
            EXPECT_NE(read.error().message.find(path), std::string::npos) << read.error().message;
        }
    }
}

// The largest limit there is still reads a file that reports size 0 whole (the limit plus the
// one byte that tells "larger" must not wrap around).
TEST(FilesTest, ReadFileLimitedWithoutAPracticalLimitReadsAProcFileWhole) {
    const Result<std::string> status =
        ReadFileLimited("/proc/self/status", std::numeric_limits<std::size_t>::max());
    ASSERT_TRUE(status.ok()) << status.error().message;
    EXPECT_EQ(status->rfind("Name:", 0), 0u) << *status;
    EXPECT_NE(status->find("nonvoluntary_ctxt_switches:"), std::string::npos) << *status;
}

struct WriteCase {
    const char* name;
    std::optional<std::string> oldContent;  // the target before the write; nullopt: none
    mode_t oldMode = 0644;
    FileAccess access = FileAccess::KeepExisting;
    // Runs the write (the target is dir/"target"); a case may set up a fault around it.
    std::function<Result<void>(const kxtest::TempDir&, const std::string&)> write;
    bool ok = true;
    int code = 0;     // the failure's errno
    mode_t mode = 0;  // the target's mode afterwards (0: NewFileMode())
};

const std::string kNewContent = "[Main]\r\nName=新しい\r\n";

Result<void> PlainWrite(const kxtest::TempDir&, const std::string& path) {
    return WriteFileAtomically(path, kNewContent);
}

TEST(FilesTest, WriteFileAtomicallyReplacesWholeOrLeavesTheOldFile) {
    const std::string big(64 * 1024, 'x');
    const std::vector<WriteCase> cases = {
        {"a new file", std::nullopt, 0, FileAccess::KeepExisting, PlainWrite, true, 0, 0},
        {"over an old file, keeping its permissions", "old", 0640, FileAccess::KeepExisting,
         PlainWrite, true, 0, 0640},
        {"a private file over a readable one", "old", 0644, FileAccess::OwnerOnly,
         [](const auto&, const std::string& path) {
             return WriteFileAtomically(path, kNewContent, FileAccess::OwnerOnly);
         },
         true, 0, 0600},
        {"through a writer that writes by path", "old", 0644, FileAccess::KeepExisting,
         [](const auto&, const std::string& path) {
             return WriteFileAtomicallyWith(path, [](const std::string& temporary) -> Result<void> {
                 std::FILE* file = std::fopen(temporary.c_str(), "wb");
                 if (!file)
                     return platform::ErrnoError("fopen");
                 std::fputs(kNewContent.c_str(), file);
                 std::fclose(file);
                 return {};
             });
         },
         true, 0, 0644},
        {"in a missing folder", std::nullopt, 0, FileAccess::KeepExisting,
         [](const auto& dir, const std::string&) {
             return WriteFileAtomically(dir.file("no/such/file"), kNewContent);
         },
         false, ENOENT},
        {"in a folder the user cannot write", "old", 0644, FileAccess::KeepExisting,
         [](const auto& dir, const std::string& path) {
             ::chmod(dir.path().c_str(), 0555);
             WithoutPermissionOverride asPlainUser;
             Result<void> written = WriteFileAtomically(path, kNewContent);
             ::chmod(dir.path().c_str(), 0755);
             return written;
         },
         false, EACCES, 0644},
        // The disk refuses the write part way: the old file must stay whole.
        {"a write that fails part way", "old", 0644, FileAccess::KeepExisting,
         [&big](const auto&, const std::string& path) {
             const FileSizeLimit limit(4096);
             return WriteFileAtomically(path, big);
         },
         false, EFBIG, 0644},
        {"a writer that fails", "old", 0644, FileAccess::KeepExisting,
         [](const auto&, const std::string& path) {
             return WriteFileAtomicallyWith(path, [](const std::string& temporary) -> Result<void> {
                 kxtest::WriteFile(temporary, "half");
                 return platform::Error{"the workbook could not be closed", 42};
             });
         },
         false, 42, 0644},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        kxtest::TempDir dir;
        const std::string target = dir.file("target");
        if (c.oldContent) {
            ASSERT_TRUE(kxtest::WriteFile(target, *c.oldContent));
            ::chmod(target.c_str(), c.oldMode);
        }
        const Result<void> written = c.write(dir, target);
        if (c.ok) {
            ASSERT_TRUE(written.ok()) << written.error().message;
            EXPECT_EQ(kxtest::ReadFile(target), kNewContent);
        } else {
            ASSERT_FALSE(written.ok());
            EXPECT_EQ(written.error().code, c.code) << written.error().message;
            EXPECT_EQ(kxtest::ReadFile(target), c.oldContent.value_or(""));
        }
        if (c.ok || c.oldContent) {
            EXPECT_EQ(ModeOf(target), c.mode ? c.mode : NewFileMode());
        }
        // Nothing but the target is left in the folder: no temporary file survives.
        const std::vector<std::string> expected =
            c.ok || c.oldContent ? std::vector<std::string>{"target"} : std::vector<std::string>{};
        EXPECT_EQ(NamesIn(dir.path()), expected);
    }
}

TEST(FilesTest, CreateFileAtomicallyKeepsAFileThatIsThere) {
    kxtest::TempDir dir;
    const std::string target = dir.file("mine.ini");
    const Result<bool> first = platform::CreateFileAtomically(target, "[01]\nA=1\n");
    ASSERT_TRUE(first.ok()) << first.error().message;
    EXPECT_TRUE(*first);
    const Result<bool> second = platform::CreateFileAtomically(target, "[01]\nA=2\n");
    ASSERT_TRUE(second.ok()) << second.error().message;
    EXPECT_FALSE(*second);
    EXPECT_EQ(kxtest::ReadFile(target), "[01]\nA=1\n");
    EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"mine.ini"});

    const Result<bool> nowhere = platform::CreateFileAtomically(dir.file("no/mine.ini"), "x");
    ASSERT_FALSE(nowhere.ok());
    EXPECT_EQ(nowhere.error().code, ENOENT);
}

}  // namespace
