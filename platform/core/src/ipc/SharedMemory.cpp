#include "platform/core/SharedMemory.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ipc/IpcInternal.h"

namespace platform {
namespace {

// The seals every object carries: its size is fixed for good, so no mapping of it can lose pages.
constexpr int kSizeSeals = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL;

// Maps fd's first size bytes read/write; null with *error filled on failure.
unsigned char* MapAll(int fd, std::size_t size, const std::string& name, IpcError* error) {
    void* data = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (data == MAP_FAILED) {
        ipc::SetError(error, IpcStatus::MapFailed,
                      ipc::ErrnoText("cannot map the shared memory \"" + name + "\"", errno));
        return nullptr;
    }
    return static_cast<unsigned char*>(data);
}

struct CloseOnFailure {
    int fd;
    ~CloseOnFailure() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

// The object's name in the IPC folder for name; empty with *error filled when it cannot be one.
std::string ObjectNameIn(const std::string& folder, std::string_view name, std::size_t size,
                         IpcError* error) {
    const std::string objectName = ipc::SharedObjectName(folder, name);
    if (objectName.empty() || size == 0) {
        ipc::SetError(error, IpcStatus::BadName,
                      "\"" + std::string(name) + "\" cannot name a shared memory object of " +
                          std::to_string(size) + " bytes");
    }
    return objectName;
}

std::string LinkPathIn(const std::string& folder, const std::string& objectName) {
    return folder + "/shm" + objectName.substr(1);
}

}  // namespace

SharedMemory::SharedMemory(std::string name, std::string linkPath, unsigned char* data,
                           std::size_t size, int lockFd, int fd)
    : name_(std::move(name)),
      linkPath_(std::move(linkPath)),
      data_(data),
      size_(size),
      lockFd_(lockFd),
      fd_(fd) {}

SharedMemory::~SharedMemory() {
    if (data_ != nullptr) {
        ::munmap(data_, size_);
    }
    if (lockFd_ >= 0) {
        // The name goes first, then the lock: a creator that waits for the lock finds no object.
        ::unlink(linkPath_.c_str());
        ::close(lockFd_);
    }
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

std::string SharedMemory::PathOf(std::string_view name, IpcError* error) {
    const std::string folder = IpcRuntimeFolder(error);
    if (folder.empty()) {
        return {};
    }
    const std::string objectName = ObjectNameIn(folder, name, 1, error);
    return objectName.empty() ? std::string() : LinkPathIn(folder, objectName);
}

std::unique_ptr<SharedMemory> SharedMemory::Create(std::string_view name, std::size_t size,
                                                   IpcError* error) {
    const std::string folder = IpcRuntimeFolder(error);
    if (folder.empty()) {
        return nullptr;
    }
    const std::string objectName = ObjectNameIn(folder, name, size, error);
    if (objectName.empty()) {
        return nullptr;
    }
    // The lock file stays in place after use: removing it could let two creators lock two
    // different files of the same name.
    const std::string lockPath = folder + "/shm" + objectName.substr(1) + ".lock";
    const int lockFd =
        ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
    if (lockFd < 0) {
        ipc::SetError(error, IpcStatus::SystemError,
                      ipc::ErrnoText("cannot open the lock file " + lockPath, errno));
        return nullptr;
    }
    CloseOnFailure lockGuard{lockFd};
    if (::flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) {
            ipc::SetError(error, IpcStatus::AlreadyExists,
                          "the shared memory \"" + std::string(name) +
                              "\" is owned by another running process");
        } else {
            ipc::SetError(error, IpcStatus::SystemError,
                          ipc::ErrnoText("cannot lock " + lockPath, errno));
        }
        return nullptr;
    }
    // We own the name now. The object is new and anonymous; a link a dead creator left is
    // replaced below.
    // The memory file's own name only shows in /proc; it is cut to what memfd_create takes.
    const std::string fileName = objectName.substr(1, 200);
    const int fd = ::memfd_create(fileName.c_str(), MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) {
        ipc::SetError(
            error, IpcStatus::SystemError,
            ipc::ErrnoText("cannot create the shared memory \"" + std::string(name) + "\"", errno));
        return nullptr;
    }
    CloseOnFailure fdGuard{fd};
    if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0 || ::ftruncate(fd, static_cast<off_t>(size)) != 0 ||
        ::fcntl(fd, F_ADD_SEALS, kSizeSeals) != 0) {
        ipc::SetError(
            error, IpcStatus::SystemError,
            ipc::ErrnoText("cannot size and seal the shared memory \"" + std::string(name) +
                               "\" at " + std::to_string(size) + " bytes",
                           errno));
        return nullptr;
    }
    unsigned char* data = MapAll(fd, size, std::string(name), error);
    if (data == nullptr) {
        return nullptr;
    }
    // Publish: a link to our descriptor, put in place in one rename so an opener finds either
    // the old link or the new one.
    const std::string linkPath = LinkPathIn(folder, objectName);
    const std::string newLink = linkPath + ".new";
    const std::string target = "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(fd);
    ::unlink(newLink.c_str());
    if (::symlink(target.c_str(), newLink.c_str()) != 0 ||
        ::rename(newLink.c_str(), linkPath.c_str()) != 0) {
        const int saved = errno;
        ::unlink(newLink.c_str());
        ::munmap(data, size);
        ipc::SetError(error, IpcStatus::SystemError,
                      ipc::ErrnoText("cannot publish the shared memory \"" + std::string(name) +
                                         "\" at " + linkPath,
                                     saved));
        return nullptr;
    }
    lockGuard.fd = -1;
    fdGuard.fd = -1;
    return std::unique_ptr<SharedMemory>(
        new SharedMemory(std::string(name), linkPath, data, size, lockFd, fd));
}

std::unique_ptr<SharedMemory> SharedMemory::Open(std::string_view name, std::size_t size,
                                                 IpcError* error) {
    const std::string folder = IpcRuntimeFolder(error);
    if (folder.empty()) {
        return nullptr;
    }
    const std::string objectName = ObjectNameIn(folder, name, size, error);
    if (objectName.empty()) {
        return nullptr;
    }
    const std::string linkPath = LinkPathIn(folder, objectName);
    // The link leads to the creator's descriptor; a creator that died leaves it dangling.
    const int fd = ::open(linkPath.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        ipc::SetError(
            error,
            errno == ENOENT   ? IpcStatus::NotFound
            : errno == EACCES ? IpcStatus::NotOwner
                              : IpcStatus::SystemError,
            ipc::ErrnoText("cannot open the shared memory \"" + std::string(name) + "\"", errno));
        return nullptr;
    }
    CloseOnFailure fdGuard{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        ipc::SetError(error, IpcStatus::SystemError,
                      ipc::ErrnoText(
                          "cannot inspect the shared memory \"" + std::string(name) + "\"", errno));
        return nullptr;
    }
    std::string why;
    if (!IsPrivateObjectOf(info, ::geteuid(), &why)) {
        ipc::SetError(error, IpcStatus::NotOwner,
                      "the shared memory \"" + std::string(name) + "\" is " + why);
        return nullptr;
    }
    if (info.st_size < 0 || static_cast<std::size_t>(info.st_size) != size) {
        ipc::SetError(error, IpcStatus::WrongSize,
                      "the shared memory \"" + std::string(name) + "\" has " +
                          std::to_string(info.st_size) + " bytes, not " + std::to_string(size));
        return nullptr;
    }
    const int seals = ::fcntl(fd, F_GET_SEALS);
    if (seals < 0 || (seals & F_SEAL_SHRINK) == 0) {
        ipc::SetError(error, IpcStatus::Unsealed,
                      "the shared memory \"" + std::string(name) +
                          "\" could be shrunk under its mappings: it carries no shrink seal");
        return nullptr;
    }
    unsigned char* data = MapAll(fd, size, std::string(name), error);
    if (data == nullptr) {
        return nullptr;
    }
    return std::unique_ptr<SharedMemory>(
        new SharedMemory(std::string(name), linkPath, data, size, -1, -1));
}

}  // namespace platform
