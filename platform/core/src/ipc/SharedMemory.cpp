#include "platform/core/SharedMemory.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ipc/IpcInternal.h"

namespace platform {
namespace {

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

}  // namespace

SharedMemory::SharedMemory(std::string name, std::string objectName, unsigned char* data,
                           std::size_t size, int lockFd)
    : name_(std::move(name)),
      objectName_(std::move(objectName)),
      data_(data),
      size_(size),
      lockFd_(lockFd) {}

SharedMemory::~SharedMemory() {
    if (data_ != nullptr) {
        ::munmap(data_, size_);
    }
    if (lockFd_ >= 0) {
        // The name goes first, then the lock: a creator that waits for the lock finds no object.
        ::shm_unlink(objectName_.c_str());
        ::close(lockFd_);
    }
}

std::unique_ptr<SharedMemory> SharedMemory::Create(std::string_view name, std::size_t size,
                                                   IpcError* error) {
    const std::string folder = IpcRuntimeFolder(error);
    if (folder.empty()) {
        return nullptr;
    }
    const std::string objectName = ipc::SharedObjectName(folder, name);
    if (objectName.empty() || size == 0) {
        ipc::SetError(error, IpcStatus::BadName,
                      "\"" + std::string(name) + "\" cannot name a shared memory object of " +
                          std::to_string(size) + " bytes");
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
    struct CloseOnFailure {
        int fd;
        ~CloseOnFailure() {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    } lockGuard{lockFd};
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
    // We own the name now; an object still there was left by a creator that died.
    if (::shm_unlink(objectName.c_str()) != 0 && errno != ENOENT) {
        ipc::SetError(
            error, errno == EACCES || errno == EPERM ? IpcStatus::NotOwner : IpcStatus::SystemError,
            ipc::ErrnoText("cannot remove the stale shared memory \"" + std::string(name) + "\"",
                           errno));
        return nullptr;
    }
    const int fd =
        ::shm_open(objectName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        ipc::SetError(
            error,
            errno == EEXIST || errno == EACCES ? IpcStatus::NotOwner : IpcStatus::SystemError,
            ipc::ErrnoText("cannot create the shared memory \"" + std::string(name) + "\"", errno));
        return nullptr;
    }
    struct CloseFd {
        int fd;
        ~CloseFd() { ::close(fd); }
    } fdGuard{fd};
    ::fchmod(fd, S_IRUSR | S_IWUSR);  // a umask can only take rights away; make it exact
    if (::ftruncate(fd, static_cast<off_t>(size)) != 0) {
        const int saved = errno;
        ::shm_unlink(objectName.c_str());
        ipc::SetError(error, IpcStatus::SystemError,
                      ipc::ErrnoText("cannot size the shared memory \"" + std::string(name) +
                                         "\" to " + std::to_string(size) + " bytes",
                                     saved));
        return nullptr;
    }
    unsigned char* data = MapAll(fd, size, std::string(name), error);
    if (data == nullptr) {
        ::shm_unlink(objectName.c_str());
        return nullptr;
    }
    lockGuard.fd = -1;
    return std::unique_ptr<SharedMemory>(
        new SharedMemory(std::string(name), objectName, data, size, lockFd));
}

std::unique_ptr<SharedMemory> SharedMemory::Open(std::string_view name, std::size_t size,
                                                 IpcError* error) {
    const std::string folder = IpcRuntimeFolder(error);
    if (folder.empty()) {
        return nullptr;
    }
    const std::string objectName = ipc::SharedObjectName(folder, name);
    if (objectName.empty() || size == 0) {
        ipc::SetError(error, IpcStatus::BadName,
                      "\"" + std::string(name) + "\" cannot name a shared memory object of " +
                          std::to_string(size) + " bytes");
        return nullptr;
    }
    const int fd = ::shm_open(objectName.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0);
    if (fd < 0) {
        ipc::SetError(
            error,
            errno == ENOENT   ? IpcStatus::NotFound
            : errno == EACCES ? IpcStatus::NotOwner
                              : IpcStatus::SystemError,
            ipc::ErrnoText("cannot open the shared memory \"" + std::string(name) + "\"", errno));
        return nullptr;
    }
    struct CloseFd {
        int fd;
        ~CloseFd() { ::close(fd); }
    } fdGuard{fd};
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
    unsigned char* data = MapAll(fd, size, std::string(name), error);
    if (data == nullptr) {
        return nullptr;
    }
    return std::unique_ptr<SharedMemory>(
        new SharedMemory(std::string(name), objectName, data, size, -1));
}

}  // namespace platform
