#include "update/ArchiveExtract.h"

#include <fcntl.h>
#include <minizip/unzip.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <vector>

#include "update/UpdateNames.h"

namespace launcher::update {

namespace {

// The host of "version made by" that records a Unix mode in the upper half of the external
// attributes.
constexpr unsigned kHostUnix = 3;

class OpenArchive {
public:
    explicit OpenArchive(const std::string& path) : file_(unzOpen64(path.c_str())) {}
    ~OpenArchive() {
        if (file_ != nullptr)
            unzClose(file_);
    }
    OpenArchive(const OpenArchive&) = delete;
    OpenArchive& operator=(const OpenArchive&) = delete;
    unzFile get() const { return file_; }

private:
    unzFile file_;
};

}  // namespace

platform::Result<void> ExtractSingleFile(const std::string& archivePath, const std::string& folder,
                                         const std::string& name, int64_t maxBytes) {
    const auto refuse = [&archivePath](const std::string& why, int code = EINVAL) {
        return platform::Error{archivePath + ": " + why, code};
    };
    OpenArchive archive(archivePath);
    if (archive.get() == nullptr)
        return refuse("not a zip archive");
    unz_global_info64 global{};
    if (unzGetGlobalInfo64(archive.get(), &global) != UNZ_OK)
        return refuse("unreadable archive directory");
    if (global.number_entry != 1)
        return refuse("holds " + std::to_string(global.number_entry) + " entries, not one");
    if (unzGoToFirstFile(archive.get()) != UNZ_OK)
        return refuse("unreadable entry");
    unz_file_info64 info{};
    std::array<char, 1024> entryName{};
    if (unzGetCurrentFileInfo64(archive.get(), &info, entryName.data(), entryName.size() - 1,
                                nullptr, 0, nullptr, 0) != UNZ_OK)
        return refuse("unreadable entry");
    if (info.size_filename >= entryName.size() - 1 || std::string(entryName.data()) != name ||
        info.size_filename != name.size() || !IsSafeFileName(name))
        return refuse("the entry is not named \"" + name + "\"");
    mode_t mode = 0644;
    if ((info.version >> 8) == kHostUnix) {
        const auto unixMode = static_cast<mode_t>(info.external_fa >> 16);
        if (unixMode != 0 && !S_ISREG(unixMode))
            return refuse("the entry is not a regular file");
        if ((unixMode & 0111) != 0)
            mode = 0755;
    }
    if ((info.external_fa & 0x10) != 0)  // the MS-DOS folder attribute
        return refuse("the entry is a folder");
    if (static_cast<int64_t>(info.uncompressed_size) > maxBytes)
        return refuse("the entry announces " + std::to_string(info.uncompressed_size) +
                          " bytes, more than " + std::to_string(maxBytes),
                      EFBIG);
    if (unzOpenCurrentFile(archive.get()) != UNZ_OK)
        return refuse("the entry cannot be read");

    const std::string target = RecordPath(folder, "/", name);
    ::unlink(target.c_str());
    const int fd =
        ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) {
        unzCloseCurrentFile(archive.get());
        return platform::ErrnoError("cannot create " + target);
    }
    const auto fail = [&](platform::Error error) {
        ::close(fd);
        ::unlink(target.c_str());
        return error;
    };
    std::vector<char> buffer(65536);
    int64_t total = 0;
    while (true) {
        const int n =
            unzReadCurrentFile(archive.get(), buffer.data(), static_cast<unsigned>(buffer.size()));
        if (n < 0) {
            unzCloseCurrentFile(archive.get());
            return fail(refuse("the entry is damaged (" + std::to_string(n) + ")"));
        }
        if (n == 0)
            break;
        total += n;
        if (total > maxBytes) {
            unzCloseCurrentFile(archive.get());
            return fail(
                refuse("the entry inflates past " + std::to_string(maxBytes) + " bytes", EFBIG));
        }
        int done = 0;
        while (done < n) {
            const ssize_t written = ::write(fd, buffer.data() + done, n - done);
            if (written < 0) {
                if (errno == EINTR)
                    continue;
                const int error = errno;
                unzCloseCurrentFile(archive.get());
                return fail(platform::ErrnoError("cannot write " + target, error));
            }
            done += static_cast<int>(written);
        }
    }
    if (unzCloseCurrentFile(archive.get()) != UNZ_OK)
        return fail(refuse("the entry fails its CRC check"));
    if (total != static_cast<int64_t>(info.uncompressed_size))
        return fail(refuse("the entry's length differs from its directory record"));
    if (::fchmod(fd, mode) != 0 || ::close(fd) != 0) {
        const int error = errno;
        ::unlink(target.c_str());
        return platform::ErrnoError("cannot finish " + target, error);
    }
    return {};
}

}  // namespace launcher::update
