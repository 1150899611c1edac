#pragma once
// Named shared memory between processes of one user, of a size both sides agree on.
//
// Rules
// - One process creates an object under a name; others open it by that name and never create
//   it. Names are per user and per IPC folder (IpcCommon.h): the same name of two users, or of
//   two sessions with folders of their own, are two objects.
// - The creator owns the name for as long as its SharedMemory lives, through a lock on a file in
//   the private IPC folder (IpcCommon.h). A second creator finds the name owned and gets
//   AlreadyExists. A name left behind by a creator that died is taken over: made anew,
//   zero-filled.
// - The object is an anonymous memory file sealed at its size: nobody, the creator included,
//   can shrink or grow it, so a peer that truncates it cannot take the pages from under another
//   process's mapping (which would end that process with SIGBUS on its next access). The name is
//   a link in the IPC folder to the creator's descriptor (PathOf); openers open the object
//   through it.
// - The object has mode 0600. An opener refuses an object that another user owns, that others
//   may use, whose size differs from the size it expects, or that carries no shrink seal.
// - The creator removes the name when its SharedMemory is destroyed; openers keep their mapping
//   until they destroy theirs.
// Any thread; one object is not meant to be created or destroyed from two threads at once.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/IpcCommon.h"

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace platform {

class SharedMemory {
public:
    // Creates the object name with size bytes, zero-filled, mapped read/write. Null with *error
    // filled on failure: AlreadyExists while another live process owns the name, BadName,
    // NotOwner when another user's object stands in the way, MapFailed, SystemError otherwise.
    static std::unique_ptr<SharedMemory> Create(std::string_view name, std::size_t size,
                                                IpcError* error);
    // Opens the object name that another process created, mapped read/write. Null with *error
    // filled on failure: NotFound, NotOwner, WrongSize (its size is not size), Unsealed (it
    // could be shrunk), BadName, MapFailed, SystemError.
    static std::unique_ptr<SharedMemory> Open(std::string_view name, std::size_t size,
                                              IpcError* error);
    // The path an opener opens for name (a link to the creator's object); empty with *error
    // filled when the IPC folder or the name is not usable.
    static std::string PathOf(std::string_view name, IpcError* error);

    ~SharedMemory();
    SharedMemory(const SharedMemory&) = delete;
    SharedMemory& operator=(const SharedMemory&) = delete;

    unsigned char* data() const { return data_; }
    std::size_t size() const { return size_; }
    // The name as given to Create or Open.
    const std::string& name() const { return name_; }
    bool isCreator() const { return lockFd_ >= 0; }

private:
    SharedMemory(std::string name, std::string linkPath, unsigned char* data, std::size_t size,
                 int lockFd, int fd);

    std::string name_;
    std::string linkPath_;
    unsigned char* data_ = nullptr;
    std::size_t size_ = 0;
    int lockFd_ = -1;
    int fd_ = -1;  // the creator's object, which its link names
};

}  // namespace platform

#pragma GCC visibility pop
