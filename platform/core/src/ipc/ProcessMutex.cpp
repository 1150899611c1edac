/*
 * Gives processes a named lock that lives in a POSIX shared memory object. Open turns the name
 * into an object, sizes and initialises it under a file lock on first use, and maps it. After that
 * lock and unlock work directly on the mapped pthread mutex and no longer touch the file lock.
 * Remove only takes the name away: mappings already made keep their mutex, while a later Open of
 * the same name makes a new, separate one.
 */
#include "platform/core/ProcessMutex.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "ipc/IpcInternal.h"

namespace platform {

// The memory object's content. ready is written last by whoever initialises the mutex.
struct ProcessMutex::Shared {
    // ftruncate fills a new object with zeros, so ready cannot equal kReady until Open stores it.
    // Open also compares the object's size with this struct, so processes sharing a name must
    // agree on its layout.
    std::atomic<uint32_t> ready;
    pthread_mutex_t mutex;
};

namespace {

constexpr uint32_t kReady = 0x4b584d31;  // "KXM1"

bool InitMutex(pthread_mutex_t* mutex) {
    pthread_mutexattr_t attributes;
    if (::pthread_mutexattr_init(&attributes) != 0) {
        return false;
    }
    // Robust makes a dead holder show up as EOWNERDEAD instead of blocking the others for good;
    // recursive lets the holding thread lock again. The chain stops at the first failure, and the
    // attributes are destroyed either way.
    const bool ok = ::pthread_mutexattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED) == 0 &&
                    ::pthread_mutexattr_setrobust(&attributes, PTHREAD_MUTEX_ROBUST) == 0 &&
                    ::pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE) == 0 &&
                    ::pthread_mutex_init(mutex, &attributes) == 0;
    ::pthread_mutexattr_destroy(&attributes);
    return ok;
}

// Closing the descriptor also drops the flock taken through it, so each return from Open lets the
// next opener in.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

}  // namespace

ProcessMutex::ProcessMutex(std::string name, Shared* shared)
    : name_(std::move(name)), shared_(shared) {}

// Only this process's mapping goes. The mutex is neither unlocked nor destroyed, as other
// processes may still use it, so a holder must unlock first.
ProcessMutex::~ProcessMutex() {
    if (shared_ != nullptr) {
        ::munmap(shared_, sizeof(Shared));
    }
}

std::unique_ptr<ProcessMutex> ProcessMutex::Open(std::string_view name, IpcError* error) {
    const std::string folder = IpcRuntimeFolder(error);
    if (folder.empty()) {
        return nullptr;
    }
    const std::string objectName =
        ipc::SharedObjectName(folder, std::string("mutex-") + std::string(name));
    if (objectName.empty()) {
        ipc::SetError(error, IpcStatus::BadName,
                      "\"" + std::string(name) + "\" cannot name a process mutex");
        return nullptr;
    }
    // Making and initialising happen under a file lock, so two first users cannot both
    // initialise, and one that died half way leaves an object the next one finishes.
    const std::string lockPath = folder + "/shm" + objectName.substr(1) + ".lock";
    Fd lock{::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR)};
    if (lock.fd < 0 || ::flock(lock.fd, LOCK_EX) != 0) {
        ipc::SetError(error, IpcStatus::SystemError,
                      ipc::ErrnoText("cannot lock " + lockPath, errno));
        return nullptr;
    }
    Fd object{::shm_open(objectName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR)};
    if (object.fd < 0) {
        ipc::SetError(error, errno == EACCES ? IpcStatus::NotOwner : IpcStatus::SystemError,
                      ipc::ErrnoText("cannot open the mutex \"" + std::string(name) + "\"", errno));
        return nullptr;
    }
    struct stat info {};
    if (::fstat(object.fd, &info) != 0) {
        ipc::SetError(
            error, IpcStatus::SystemError,
            ipc::ErrnoText("cannot inspect the mutex \"" + std::string(name) + "\"", errno));
        return nullptr;
    }
    std::string why;
    if (!IsPrivateObjectOf(info, ::geteuid(), &why)) {
        ipc::SetError(error, IpcStatus::NotOwner,
                      "the mutex \"" + std::string(name) + "\" is " + why);
        return nullptr;
    }
    // Size zero means nobody has sized the object yet. If a creator died after ftruncate, the size
    // is already right but ready is unset, so sizing is skipped and the mutex is still initialised
    // below.
    const bool fresh = info.st_size == 0;
    if (fresh && ::ftruncate(object.fd, sizeof(Shared)) != 0) {
        ipc::SetError(error, IpcStatus::SystemError,
                      ipc::ErrnoText("cannot size the mutex \"" + std::string(name) + "\"", errno));
        return nullptr;
    }
    if (!fresh && static_cast<std::size_t>(info.st_size) != sizeof(Shared)) {
        ipc::SetError(error, IpcStatus::WrongSize,
                      "the mutex \"" + std::string(name) + "\" has " +
                          std::to_string(info.st_size) + " bytes, not " +
                          std::to_string(sizeof(Shared)));
        return nullptr;
    }
    // The mapping stays valid after the descriptor is closed at the end of Open.
    void* data = ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED, object.fd, 0);
    if (data == MAP_FAILED) {
        ipc::SetError(error, IpcStatus::SystemError,
                      ipc::ErrnoText("cannot map the mutex \"" + std::string(name) + "\"", errno));
        return nullptr;
    }
    auto* shared = static_cast<Shared*>(data);
    // A process that died between InitMutex and the store leaves ready unset, so the mutex is
    // initialised again. That disturbs no holder, because no Open has handed it out yet.
    if (shared->ready.load(std::memory_order_acquire) != kReady) {
        if (!InitMutex(&shared->mutex)) {
            ::munmap(data, sizeof(Shared));
            ipc::SetError(error, IpcStatus::SystemError,
                          "cannot initialise the mutex \"" + std::string(name) + "\"");
            return nullptr;
        }
        shared->ready.store(kReady, std::memory_order_release);
    }
    return std::unique_ptr<ProcessMutex>(new ProcessMutex(std::string(name), shared));
}

LockResult ProcessMutex::lock(std::chrono::milliseconds timeLimit) {
    timespec until{};
    ::clock_gettime(CLOCK_MONOTONIC, &until);
    // A negative limit counts as zero: a free mutex is still taken, a held one times out at once.
    const auto limit = std::max<int64_t>(timeLimit.count(), 0);
    until.tv_sec += static_cast<time_t>(limit / 1000);
    // The nanoseconds must stay below one second or the wait is rejected as invalid. With the
    // clock at 10.7 s and a limit of 2500 ms, the sum is 12 s plus 1200000000 ns, which carries to
    // 13 s plus 200000000 ns.
    until.tv_nsec += static_cast<long>(limit % 1000) * 1000000L;
    if (until.tv_nsec >= 1000000000L) {
        until.tv_sec += 1;
        until.tv_nsec -= 1000000000L;
    }
    const int result = ::pthread_mutex_clocklock(&shared_->mutex, CLOCK_MONOTONIC, &until);
    switch (result) {
        case 0:
            return LockResult::Acquired;
        // The caller does hold the lock here and must unlock it, but the data it guards may be
        // half updated. Unlocking without the consistent call would make the mutex unusable for
        // good.
        case EOWNERDEAD:
            // The holder died: the mutex is ours; mark it usable again for everyone.
            ::pthread_mutex_consistent(&shared_->mutex);
            return LockResult::AcquiredOwnerDied;
        case ETIMEDOUT:
            return LockResult::TimedOut;
        default:
            return LockResult::Failed;
    }
}

bool ProcessMutex::Remove(std::string_view name) {
    IpcError error;
    const std::string folder = IpcRuntimeFolder(&error);
    const std::string objectName =
        folder.empty() ? std::string()
                       : ipc::SharedObjectName(folder, std::string("mutex-") + std::string(name));
    return !objectName.empty() && ::shm_unlink(objectName.c_str()) == 0;
}

// Being recursive, the mutex is freed only after one unlock for each successful lock. A thread
// that does not hold it gets false.
bool ProcessMutex::unlock() {
    return ::pthread_mutex_unlock(&shared_->mutex) == 0;
}

}  // namespace platform
