#include "platform/core/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <utility>

namespace platform {

namespace {

// Closes a descriptor on every way out of a scope.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    // Closes now and reports close's own failure (a delayed write error shows up here).
    bool Close() {
        const int fd = std::exchange(fd_, -1);
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// A fresh name beside path for a temporary file: "<path>.tmp-" and six random letters.
std::string TemporaryNameFor(const std::string& path) {
    static constexpr std::string_view kLetters =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, kLetters.size() - 1);
    std::string name = path + ".tmp-";
    for (int i = 0; i < 6; ++i)
        name += kLetters[pick(generator)];
    return name;
}

// The temporary file being written for one replacing write; removed unless it was renamed into
// place.
class TemporaryFile {
public:
    ~TemporaryFile() {
        if (!path_.empty())
            ::unlink(path_.c_str());
    }

    // Creates the file exclusively beside target, with the permission bits access asks for.
    // Returns its open descriptor.
    Result<int> Create(const std::string& target, FileAccess access) {
        const mode_t createMode = access == FileAccess::OwnerOnly ? 0600 : 0666;
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string name = TemporaryNameFor(target);
            const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY,
                                  createMode);
            if (fd >= 0) {
                path_ = std::move(name);
                return fd;
            }
            if (errno != EEXIST)
                return ErrnoError("cannot create a temporary file beside " + target);
        }
        return ErrnoError("cannot create a temporary file beside " + target, EEXIST);
    }

    const std::string& path() const { return path_; }

    // Links the file under target unless target exists; false when it does. The temporary
    // name is removed either way.
    Result<bool> LinkAs(const std::string& target) {
        if (::link(path_.c_str(), target.c_str()) != 0) {
            if (errno == EEXIST)
                return false;
            return ErrnoError("cannot create " + target);
        }
        return true;
    }

    // Renames the file over target; from then on it is no longer removed.
    Result<void> RenameOver(const std::string& target) {
        if (::rename(path_.c_str(), target.c_str()) != 0)
            return ErrnoError("cannot rename " + path_ + " to " + target);
        path_.clear();
        return {};
    }

private:
    std::string path_;
};

// Gives fd the permission bits access asks for: 0600, or those of the file being replaced. A
// new file keeps what open gave it (0666 less the umask).
Result<void> ApplyAccess(int fd, const std::string& target, const std::string& temporary,
                         FileAccess access) {
    mode_t mode = 0600;
    if (access == FileAccess::KeepExisting) {
        struct stat old {};
        if (::stat(target.c_str(), &old) != 0)
            return {};
        mode = old.st_mode & 07777;
    }
    if (::fchmod(fd, mode) != 0)
        return ErrnoError("cannot set the permissions of " + temporary);
    return {};
}

Result<void> WriteAll(int fd, std::string_view bytes, const std::string& temporary) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return ErrnoError("cannot write " + temporary);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

// Flushes the folder's entry of a renamed file to disk. The file is in place already whatever
// this reports, so a failure here is not the write's failure.
void SyncFolderOf(const std::string& path) {
    const FileDescriptor folder(::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() >= 0)
        ::fsync(folder.get());
}

// Flushes the written temporary file and closes it, then renames it over target.
Result<void> Commit(FileDescriptor& fd, TemporaryFile& temporary, const std::string& target) {
    if (::fsync(fd.get()) != 0)
        return ErrnoError("cannot flush " + temporary.path());
    if (!fd.Close())
        return ErrnoError("cannot write " + temporary.path());
    if (Result<void> renamed = temporary.RenameOver(target); !renamed)
        return renamed;
    SyncFolderOf(target);
    return {};
}

}  // namespace

Result<std::string> ReadFileLimited(const std::string& path, std::size_t maxBytes) {
    // One byte past the limit must be countable.
    maxBytes = std::min(maxBytes, std::numeric_limits<std::size_t>::max() - 1);
    // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused below anyway.
    const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.get() < 0)
        return ErrnoError("cannot open " + path);
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        return ErrnoError("cannot examine " + path);
    if (!S_ISREG(info.st_mode)) {
        const bool folder = S_ISDIR(info.st_mode);
        return Error{path + (folder ? " is a folder" : " is not a regular file") +
                         ", not a file that can be read",
                     folder ? EISDIR : EINVAL};
    }
    const auto tooLarge = [&](const std::string& size) {
        return Error{path + " holds " + size + " bytes, more than the " + std::to_string(maxBytes) +
                         "-byte limit for this file",
                     EFBIG};
    };
    if (static_cast<std::uintmax_t>(info.st_size) > maxBytes)
        return tooLarge(std::to_string(info.st_size));

    // The size is a hint only (a file may grow while it is read, a /proc file reports 0): read
    // until the end, but never more than one byte past the limit.
    std::string content;
    content.resize(std::min<std::size_t>(static_cast<std::size_t>(info.st_size), maxBytes) + 1);
    std::size_t have = 0;
    for (;;) {
        if (have == content.size()) {
            if (have > maxBytes)
                return tooLarge("more than " + std::to_string(maxBytes));
            content.resize(std::min(maxBytes + 1, std::max<std::size_t>(have * 2, 4096)));
        }
        const ssize_t got = ::read(fd.get(), content.data() + have, content.size() - have);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return ErrnoError("cannot read " + path);
        }
        if (got == 0)
            break;
        have += static_cast<std::size_t>(got);
        // A regular file read to the size it had, with room left over: that is its end, and a
        // further read only to hear so would cost a system call per settings file read.
        if (info.st_size > 0 && have == static_cast<std::size_t>(info.st_size) &&
            have < content.size())
            break;
    }
    if (have > maxBytes)
        return tooLarge("more than " + std::to_string(maxBytes));
    content.resize(have);
    return content;
}

Result<void> WriteFileAtomically(const std::string& path, std::string_view bytes,
                                 FileAccess access) {
    TemporaryFile temporary;
    Result<int> created = temporary.Create(path, access);
    if (!created)
        return created.error();
    FileDescriptor fd(*created);
    if (Result<void> applied = ApplyAccess(fd.get(), path, temporary.path(), access); !applied)
        return applied;
    if (Result<void> written = WriteAll(fd.get(), bytes, temporary.path()); !written)
        return written;
    return Commit(fd, temporary, path);
}

Result<bool> CreateFileAtomically(const std::string& path, std::string_view bytes,
                                  FileAccess access) {
    TemporaryFile temporary;
    Result<int> created = temporary.Create(path, access);
    if (!created)
        return created.error();
    FileDescriptor fd(*created);
    if (Result<void> applied = ApplyAccess(fd.get(), path, temporary.path(), access); !applied)
        return applied.error();
    if (Result<void> written = WriteAll(fd.get(), bytes, temporary.path()); !written)
        return written.error();
    if (::fsync(fd.get()) != 0)
        return ErrnoError("cannot flush " + temporary.path());
    if (!fd.Close())
        return ErrnoError("cannot write " + temporary.path());
    // link() refuses an existing name where rename would replace it.
    Result<bool> linked = temporary.LinkAs(path);
    if (linked && *linked)
        SyncFolderOf(path);
    return linked;
}

Result<void> WriteFileAtomicallyWith(const std::string& path, const FileWriter& write,
                                     FileAccess access) {
    TemporaryFile temporary;
    Result<int> created = temporary.Create(path, access);
    if (!created)
        return created.error();
    if (!FileDescriptor(*created).Close())
        return ErrnoError("cannot write " + temporary.path());
    if (Result<void> written = write(temporary.path()); !written)
        return written;
    // The writer closed its own handle; open the file again to give it its permissions and
    // flush it (it may even have replaced the file under that name).
    FileDescriptor fd(::open(temporary.path().c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0)
        return ErrnoError("cannot open " + temporary.path() + " after writing it");
    if (Result<void> applied = ApplyAccess(fd.get(), path, temporary.path(), access); !applied)
        return applied;
    return Commit(fd, temporary, path);
}

}  // namespace platform
