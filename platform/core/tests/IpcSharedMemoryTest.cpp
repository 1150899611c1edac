#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "IpcPeerChild.h"
#include "ipc/IpcInternal.h"
#include "kxtest/TempDir.h"
#include "platform/core/ProcessMutex.h"
#include "platform/core/SharedMemory.h"

using namespace std::chrono_literals;
using platform::IpcStatus;
using platform::LockResult;

namespace {

// A private IPC folder for the test and its peers, and object names no parallel test shares.
class IpcObjectsTest : public ::testing::Test {
protected:
    void SetUp() override { ::setenv("XDG_RUNTIME_DIR", folder.path().c_str(), 1); }
    void TearDown() override { ::unsetenv("XDG_RUNTIME_DIR"); }
    std::string name(const std::string& what) const {
        return "ipctest " + std::to_string(::getpid()) + " " + what;
    }
    kxtest::TempDir folder;
};

TEST_F(IpcObjectsTest, SharedMemoryIsSharedPrivateAndOwnedByOneCreator) {
    platform::IpcError error;
    auto memory = platform::SharedMemory::Create(name("area"), 8192, &error);
    ASSERT_TRUE(memory) << error.text;
    std::memcpy(memory->data(), "ping", 5);

    ipctest::PeerChild peer({"shm-open", name("area"), "8192"});
    EXPECT_EQ(peer.readLine(), "READ ping");
    // The peer cannot create a name that a live process owns.
    EXPECT_EQ(peer.readLine(),
              "CREATE " + std::to_string(static_cast<int>(IpcStatus::AlreadyExists)));
    EXPECT_TRUE(peer.waitExit(10s));
    EXPECT_STREQ(reinterpret_cast<const char*>(memory->data() + 100), "pong");

    struct stat info {};
    const std::string path = platform::SharedMemory::PathOf(name("area"), &error);
    ASSERT_EQ(path.rfind(folder.path() + "/kx-ipc/", 0), 0u) << path;
    const int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::fstat(fd, &info), 0);
    ::close(fd);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // Openers check the size both sides agreed on.
    EXPECT_FALSE(platform::SharedMemory::Open(name("area"), 4096, &error));
    EXPECT_EQ(error.status, IpcStatus::WrongSize);
    // The creator removes the name when it goes.
    memory.reset();
    EXPECT_FALSE(platform::SharedMemory::Open(name("area"), 8192, &error));
    EXPECT_EQ(error.status, IpcStatus::NotFound);
}

// Guards against a name that stays taken for good after its creator crashed.
TEST_F(IpcObjectsTest, AnAreaLeftByADeadCreatorIsTakenOverZeroFilled) {
    {
        ipctest::PeerChild peer({"shm-create-die", name("stale"), "4096"});
        ASSERT_EQ(peer.readLine(), "CREATED");
        ASSERT_TRUE(peer.waitExit(10s));
    }
    platform::IpcError error;
    auto memory = platform::SharedMemory::Create(name("stale"), 4096, &error);
    ASSERT_TRUE(memory) << error.text;
    EXPECT_EQ(memory->data()[0], 0);
}

// Guards against a peer that truncates an area under the creator's mapping: the creator's next
// access to the lost pages would end it with SIGBUS. The peer's truncation and growth fail, and
// every byte of the area stays readable and writable on both sides.
TEST_F(IpcObjectsTest, APeerCannotShrinkOrGrowAnArea) {
    platform::IpcError error;
    constexpr std::size_t kSize = 64 * 1024;
    auto memory = platform::SharedMemory::Create(name("sealed"), kSize, &error);
    ASSERT_TRUE(memory) << error.text;
    ipctest::PeerChild peer({"shm-shrink", name("sealed"), std::to_string(kSize)});
    EXPECT_EQ(peer.readLine(), "SHRINK refused");
    EXPECT_EQ(peer.readLine(), "GROW refused");
    EXPECT_EQ(peer.readLine(), "SIZE " + std::to_string(kSize));
    EXPECT_TRUE(peer.waitExit(10s));
    std::memset(memory->data(), 0x5a, kSize);
    EXPECT_EQ(memory->data()[kSize - 1], 0x5a);
    // An opener after the attempt still finds the whole area.
    auto opened = platform::SharedMemory::Open(name("sealed"), kSize, &error);
    ASSERT_TRUE(opened) << error.text;
    EXPECT_EQ(opened->data()[kSize - 1], 0x5a);
}

TEST_F(IpcObjectsTest, ObjectsThatOthersMayUseOrOwnAreRefused) {
    // Real objects made behind the API's back where an opener looks: one with group and other
    // access, and a private one that could be shrunk under its mappings (no shrink seal).
    platform::IpcError error;
    const std::string path = platform::SharedMemory::PathOf(name("open"), &error);
    ASSERT_FALSE(path.empty()) << error.text;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::fchmod(fd, 0644), 0);
    ASSERT_EQ(::ftruncate(fd, 4096), 0);
    EXPECT_FALSE(platform::SharedMemory::Open(name("open"), 4096, &error));
    EXPECT_EQ(error.status, IpcStatus::NotOwner);
    EXPECT_NE(error.text.find("mode 0644"), std::string::npos) << error.text;
    ASSERT_EQ(::fchmod(fd, 0600), 0);
    ::close(fd);
    EXPECT_FALSE(platform::SharedMemory::Open(name("open"), 4096, &error));
    EXPECT_EQ(error.status, IpcStatus::Unsealed) << error.text;
    ::unlink(path.c_str());

    // Another user's object cannot be made without privileges: the check itself decides.
    struct stat info {};
    info.st_uid = ::geteuid() + 1;
    info.st_mode = S_IFREG | 0600;
    std::string why;
    EXPECT_FALSE(platform::IsPrivateObjectOf(info, ::geteuid(), &why));
    EXPECT_NE(why.find("owned by uid"), std::string::npos);
    info.st_uid = ::geteuid();
    EXPECT_TRUE(platform::IsPrivateObjectOf(info, ::geteuid(), &why));

    // Names that cannot name an object.
    for (const std::string& bad :
         {std::string(), std::string("a/b"), std::string("tab\there"), std::string(300, 'n')}) {
        EXPECT_FALSE(platform::SharedMemory::Create(bad, 4096, &error)) << bad;
        EXPECT_EQ(error.status, IpcStatus::BadName) << bad;
    }
}

TEST_F(IpcObjectsTest, RuntimeFolderMustBePrivate) {
    platform::IpcError error;
    EXPECT_EQ(platform::IpcRuntimeFolder(&error), folder.path() + "/kx-ipc");
    ASSERT_EQ(::chmod((folder.path() + "/kx-ipc").c_str(), 0755), 0);
    EXPECT_EQ(platform::IpcRuntimeFolder(&error), "");
    EXPECT_EQ(error.status, IpcStatus::NotOwner);
    ASSERT_EQ(::rmdir((folder.path() + "/kx-ipc").c_str()), 0);
    ASSERT_EQ(::symlink("/tmp", (folder.path() + "/kx-ipc").c_str()), 0);
    EXPECT_EQ(platform::IpcRuntimeFolder(&error), "");
    ::unlink((folder.path() + "/kx-ipc").c_str());
}

TEST_F(IpcObjectsTest, MutexTimesOutWhileHeldAndIsRecoveredFromADeadOwner) {
    platform::IpcError error;
    auto mutex = platform::ProcessMutex::Open(name("mutex"), &error);
    ASSERT_TRUE(mutex) << error.text;
    {
        ipctest::PeerChild holder({"mutex-hold", name("mutex")});
        ASSERT_EQ(holder.readLine(), "LOCKED");
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(mutex->lock(300ms), LockResult::TimedOut);
        EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
        holder.closeInput();  // it releases and ends
        EXPECT_EQ(mutex->lock(10s), LockResult::Acquired);
        // Recursive for the holding thread, as often released as taken.
        EXPECT_EQ(mutex->lock(0ms), LockResult::Acquired);
        EXPECT_TRUE(mutex->unlock());
        EXPECT_TRUE(mutex->unlock());
        EXPECT_FALSE(mutex->unlock());
    }
    {
        ipctest::PeerChild owner({"mutex-die", name("mutex")});
        ASSERT_EQ(owner.readLine(), "LOCKED");
        ASSERT_TRUE(owner.waitExit(10s));
    }
    EXPECT_EQ(mutex->lock(10s), LockResult::AcquiredOwnerDied);
    EXPECT_TRUE(mutex->unlock());
    EXPECT_EQ(mutex->lock(10s), LockResult::Acquired);
    EXPECT_TRUE(mutex->unlock());
    mutex.reset();
    EXPECT_TRUE(platform::ProcessMutex::Remove(name("mutex")));
}

}  // namespace
