/*
 * Makes, copies, backs up and clears parts of a folder tree through direct system calls, keeping
 * no state between calls. A backup tries a second hard link first and falls back to the byte copy,
 * so either way the new name shows the same contents. Making folders and copying stop at the first
 * failure and return it, while clearing goes on past entries it cannot remove and reports nothing.
 * The base path a caller passes is taken as given; the tests for links apply to what lies below
 * it.
 */
#include "update/InstallSteps.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

namespace launcher::update {

platform::Result<void> EnsureFolderBelow(const std::string& base, const std::string& folder) {
    std::string path = base;
    // With the end slashes gone, "/opt/app/" and "/Data/Sub/" give "/opt/app/Data" and then
    // "/opt/app/Data/Sub". A base of "/" keeps its one character.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    std::string_view rest = folder;
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string_view component = rest.substr(0, slash);
        // Without a further slash, component is already the whole rest, and removing all of it
        // ends the loop.
        rest.remove_prefix(slash == std::string_view::npos ? rest.size() : slash + 1);
        // Leading, trailing and doubled slashes give empty components, so a folder of "/" makes
        // nothing and succeeds.
        if (component.empty())
            continue;
        path += '/';
        path += component;
        struct stat info {};
        // lstat describes the link itself; stat would report a link to a folder as a folder and
        // let it through.
        if (::lstat(path.c_str(), &info) == 0) {
            if (S_ISLNK(info.st_mode) || !S_ISDIR(info.st_mode))
                return platform::Error{path + " is not a folder of its own", ENOTDIR};
            continue;
        }
        if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST)
            return platform::ErrnoError("cannot make " + path);
    }
    return {};
}

platform::Result<void> CopyFileExact(const std::string& from, const std::string& to) {
    // O_NONBLOCK keeps the open of a FIFO without a writer from hanging, so that the S_ISREG test
    // below can refuse it.
    const int in = ::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (in < 0)
        return platform::ErrnoError("cannot open " + from);
    struct Closer {
        int fd;
        ~Closer() {
            // -1 marks a descriptor that was already closed by hand.
            if (fd >= 0)
                ::close(fd);
        }
    } inCloser{in};
    struct stat info {};
    if (::fstat(in, &info) != 0)
        return platform::ErrnoError("cannot read " + from);
    if (!S_ISREG(info.st_mode))
        return platform::Error{from + " is not a regular file", EINVAL};
    ::unlink(to.c_str());
    // Unlinking first and creating with O_EXCL gives to an inode of its own. Truncating the old
    // file instead would also change each other name linked to it, such as the source of an
    // earlier BackUpFile.
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                           info.st_mode & 07777);
    if (out < 0)
        return platform::ErrnoError("cannot create " + to);
    Closer outCloser{out};
    std::vector<char> buffer(1 << 16);
    while (true) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // Saved first, because unlink may overwrite errno.
            const int error = errno;
            ::unlink(to.c_str());
            return platform::ErrnoError("cannot read " + from, error);
        }
        if (n == 0)
            break;
        ssize_t done = 0;
        // write may take fewer bytes than it was given, so the rest is offered again from done.
        while (done < n) {
            const ssize_t written = ::write(out, buffer.data() + done, n - done);
            if (written < 0) {
                if (errno == EINTR)
                    continue;
                const int error = errno;
                ::unlink(to.c_str());
                return platform::ErrnoError("cannot write " + to, error);
            }
            done += written;
        }
    }
    // The mode given to open was cut by the umask (0775 becomes 0755 under 022), so fchmod sets it
    // in full. close is called here because it can report a late write error, and the exchange
    // leaves -1 so that outCloser does not close the descriptor twice.
    if (::fchmod(out, info.st_mode & 07777) != 0 || ::fsync(out) != 0 ||
        ::close(std::exchange(outCloser.fd, -1)) != 0) {
        const int error = errno;
        ::unlink(to.c_str());
        return platform::ErrnoError("cannot finish " + to, error);
    }
    return {};
}

platform::Result<void> BackUpFile(const std::string& from, const std::string& to) {
    ::unlink(to.c_str());
    // Both names now share one inode, so the backup keeps the old contents only while from is
    // replaced by a rename; writing into from in place would change the backup too.
    if (::link(from.c_str(), to.c_str()) == 0)
        return {};
    // These errors mean that a link cannot be made here, for instance across file systems (EXDEV)
    // or past the link limit (EMLINK), while a copy may still work. Others, such as a missing
    // from, are returned.
    if (errno != EXDEV && errno != EPERM && errno != EMLINK && errno != ENOTSUP &&
        errno != EOPNOTSUPP)
        return platform::ErrnoError("cannot back up " + from);
    return CopyFileExact(from, to);
}

// Both lists hold plain entry names and apply to this level only; a name in both is kept
// untouched. A folder that cannot be opened is left as it is.
void EmptyFolderExcept(const std::string& folder, const std::vector<std::string>& keep,
                       const std::vector<std::string>& emptied) {
    struct CloseDir {
        void operator()(DIR* folder) const { ::closedir(folder); }
    };
    std::unique_ptr<DIR, CloseDir> dir(::opendir(folder.c_str()));
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == ".." || std::find(keep.begin(), keep.end(), name) != keep.end())
            continue;
        const std::string path = folder + "/" + std::string(name);
        // The entry's own kind, as the folder listing gives it: a link to a folder is removed,
        // not entered. Only a file system that does not say asks for it.
        bool isFolder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat info {};
            // If lstat fails, the entry counts as no folder and is merely tried with unlink.
            isFolder = ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
        }
        if (!isFolder) {
            ::unlink(path.c_str());
        } else if (std::find(emptied.begin(), emptied.end(), name) != emptied.end()) {
            // Both lists are empty in the nested call, so subfolders found there are removed
            // whole.
            EmptyFolderExcept(path, {});
        } else {
            // The error_code overload reports failure without throwing, and the result is dropped
            // so that the loop goes on to the next entry.
            std::error_code error;
            std::filesystem::remove_all(path, error);
        }
    }
}

}  // namespace launcher::update
