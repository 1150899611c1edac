/*
 * Unpacks an archive that must hold exactly one entry of an expected name into a folder, and
 * reports the size and SHA-256 of what was written. The archive comes from a path or from bytes in
 * memory; OpenArchive hides the difference behind one minizip handle, and Extract does the work
 * for both. Extract first checks the directory record (entry count, name, type, announced size),
 * then creates the target and inflates in chunks, and last compares CRC and length. A failure
 * comes back as an error that names the archive or the target.
 */
#include "update/ArchiveExtract.h"

#include <fcntl.h>
#include <minizip/unzip.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>

#include "update/Manifest.h"
#include "update/UpdateNames.h"

namespace launcher::update {

namespace {

// The host of "version made by" that records a Unix mode in the upper half of the external
// attributes.
constexpr unsigned kHostUnix = 3;
// The size of one inflate step, and so the largest piece written and hashed at a time.
constexpr std::size_t kBufferBytes = 65536;

// An archive held in memory, read through minizip's file functions.
struct MemoryArchive {
    // A view only: the caller's bytes must stay valid until the archive is closed.
    std::string_view bytes;
    uint64_t position = 0;

    // The object is its own stream: opaque is the MemoryArchive given to unzOpen2_64, and the
    // other functions get it back as stream.
    static voidpf Open(voidpf opaque, const void* /*name*/, int /*mode*/) { return opaque; }
    static uLong Read(voidpf /*opaque*/, voidpf stream, void* buffer, uLong size) {
        // Reads at most what is left: at position 90 of 100 bytes a request for 30 copies 10 and
        // returns 10, and the next one returns 0. An empty view may have a null data pointer,
        // hence no memcpy for a count of 0.
        auto* self = static_cast<MemoryArchive*>(stream);
        const uint64_t left =
            self->bytes.size() - std::min<uint64_t>(self->position, self->bytes.size());
        const auto count = static_cast<uLong>(std::min<uint64_t>(size, left));
        if (count > 0)
            std::memcpy(buffer, self->bytes.data() + self->position, count);
        self->position += count;
        return count;
    }
    static uLong Write(voidpf, voidpf, const void*, uLong) { return 0; }
    static ZPOS64_T Tell(voidpf /*opaque*/, voidpf stream) {
        return static_cast<MemoryArchive*>(stream)->position;
    }
    static long Seek(voidpf /*opaque*/, voidpf stream, ZPOS64_T offset, int origin) {
        auto* self = static_cast<MemoryArchive*>(stream);
        uint64_t base = 0;
        switch (origin) {
            case ZLIB_FILEFUNC_SEEK_SET:
                base = 0;
                break;
            case ZLIB_FILEFUNC_SEEK_CUR:
                base = self->position;
                break;
            case ZLIB_FILEFUNC_SEEK_END:
                base = self->bytes.size();
                break;
            default:
                return -1;
        }
        // Compared by subtraction so that a huge offset cannot wrap around in base + offset. With
        // 100 bytes and a base of 90, offset 10 moves to the end and 11 is refused, so the
        // position stays within the bytes.
        if (offset > self->bytes.size() - std::min<uint64_t>(base, self->bytes.size()))
            return -1;
        self->position = base + offset;
        return 0;
    }
    static int Close(voidpf, voidpf) { return 0; }
    static int Error(voidpf, voidpf) { return 0; }
};

// Owns the minizip handle and closes it once, which is why it cannot be copied. A failed open
// leaves the handle null; Extract turns that into its first refusal.
class OpenArchive {
public:
    explicit OpenArchive(const std::string& path) : file_(unzOpen64(path.c_str())) {}
    explicit OpenArchive(MemoryArchive& memory) {
        zlib_filefunc64_def functions{};
        functions.zopen64_file = &MemoryArchive::Open;
        functions.zread_file = &MemoryArchive::Read;
        functions.zwrite_file = &MemoryArchive::Write;
        functions.ztell64_file = &MemoryArchive::Tell;
        functions.zseek64_file = &MemoryArchive::Seek;
        functions.zclose_file = &MemoryArchive::Close;
        functions.zerror_file = &MemoryArchive::Error;
        functions.opaque = &memory;
        file_ = unzOpen2_64(&memory, &functions);
    }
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

platform::Result<ExtractedFile> Extract(OpenArchive& archive, const std::string& archivePath,
                                        const std::string& folder, const std::string& name,
                                        int64_t maxBytes, bool keepBytes) {
    const auto refuse = [&archivePath](const std::string& why, int code = EINVAL) {
        return platform::Error{archivePath + ": " + why, code};
    };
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
    // Zero-filled and offered to minizip one byte short, so the name is terminated whatever its
    // length.
    std::array<char, 1024> entryName{};
    if (unzGetCurrentFileInfo64(archive.get(), &info, entryName.data(), entryName.size() - 1,
                                nullptr, 0, nullptr, 0) != UNZ_OK)
        return refuse("unreadable entry");
    // The recorded length is compared too, since a name with a zero byte inside would read as its
    // first part: "a.exe", a zero and "x" compares equal to "a.exe" but records 7 bytes, not 5. A
    // length of 1023 or more may have been cut and is refused.
    if (info.size_filename >= entryName.size() - 1 || std::string(entryName.data()) != name ||
        info.size_filename != name.size() || !IsSafeFileName(name))
        return refuse("the entry is not named \"" + name + "\"");
    mode_t mode = 0644;
    // The upper byte of version is the host. For attributes 0x81ED0000 the mode is 0100755, a
    // regular file with execute bits, so the target gets 0755; 0100600 gives 0644. Only the
    // execute bits are taken over, and a mode of 0 counts as not recorded.
    if ((info.version >> 8) == kHostUnix) {
        const auto unixMode = static_cast<mode_t>(info.external_fa >> 16);
        if (unixMode != 0 && !S_ISREG(unixMode))
            return refuse("the entry is not a regular file");
        if ((unixMode & 0111) != 0)
            mode = 0755;
    }
    if ((info.external_fa & 0x10) != 0)  // the MS-DOS folder attribute
        return refuse("the entry is a folder");
    // Refuses an oversized entry before the folder is touched. The size is only what the archive
    // announces, so the loop below counts the real bytes as well.
    if (static_cast<int64_t>(info.uncompressed_size) > maxBytes)
        return refuse("the entry announces " + std::to_string(info.uncompressed_size) +
                          " bytes, more than " + std::to_string(maxBytes),
                      EFBIG);
    // Opened before the target is created, so an entry that cannot be opened leaves an existing
    // file of that name in place.
    if (unzOpenCurrentFile(archive.get()) != UNZ_OK)
        return refuse("the entry cannot be read");

    const std::string target = RecordPath(folder, "/", name);
    // A new file; an old one of the name (or a link planted there) is removed when the creation
    // finds the name taken.
    const auto create = [&target, mode] {
        return ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    };
    int fd = create();
    if (fd < 0 && errno == EEXIST) {
        ::unlink(target.c_str());
        // One more try only; if the name is taken again, the error is returned.
        fd = create();
    }
    if (fd < 0) {
        unzCloseCurrentFile(archive.get());
        return platform::ErrnoError("cannot create " + target);
    }
    // For failures once the target exists: closes and removes it, so that no partial file stays
    // under the name. The error is built by the caller beforehand, so these calls cannot change
    // its code.
    const auto fail = [&](platform::Error error) {
        ::close(fd);
        ::unlink(target.c_str());
        return error;
    };
    ExtractedFile extracted;
    Sha256Stream digest;
    // Not zero-filled: only the bytes inflated into it are used.
    std::unique_ptr<char[]> buffer(new char[kBufferBytes]);
    int64_t total = 0;
    while (true) {
        const int n =
            unzReadCurrentFile(archive.get(), buffer.get(), static_cast<unsigned>(kBufferBytes));
        if (n < 0) {
            unzCloseCurrentFile(archive.get());
            return fail(refuse("the entry is damaged (" + std::to_string(n) + ")"));
        }
        if (n == 0)
            break;
        total += n;
        // Tested before the write, so the file never grows past maxBytes. With a limit of 100000
        // and two chunks of 65536, the second brings the total to 131072 and is refused unwritten.
        if (total > maxBytes) {
            unzCloseCurrentFile(archive.get());
            return fail(
                refuse("the entry inflates past " + std::to_string(maxBytes) + " bytes", EFBIG));
        }
        int done = 0;
        // write may take fewer bytes than asked, so the rest is offered again from done; an
        // interrupted call is repeated.
        while (done < n) {
            const ssize_t written = ::write(fd, buffer.get() + done, n - done);
            if (written < 0) {
                if (errno == EINTR)
                    continue;
                // Saved first, because closing the entry may change errno.
                const int error = errno;
                unzCloseCurrentFile(archive.get());
                return fail(platform::ErrnoError("cannot write " + target, error));
            }
            done += static_cast<int>(written);
        }
        // Hashes the same bytes that were just written, so the digest describes the file's content
        // and not the packed archive.
        digest.Add(buffer.get(), static_cast<std::size_t>(n));
        // Holds the whole entry in memory, up to maxBytes; without keepBytes the field stays
        // empty.
        if (keepBytes)
            extracted.bytes.append(buffer.get(), static_cast<std::size_t>(n));
    }
    // minizip reports a CRC mismatch when an entry is closed after being read to its end, so this
    // result must be checked; the early exits above already have their own error.
    if (unzCloseCurrentFile(archive.get()) != UNZ_OK)
        return fail(refuse("the entry fails its CRC check"));
    if (total != static_cast<int64_t>(info.uncompressed_size))
        return fail(refuse("the entry's length differs from its directory record"));
    // The umask may have cut the mode given to open (077 turns 0755 into 0700), so it is set again
    // here. The result of close counts because a file system may report a failed write only then.
    if (::fchmod(fd, mode) != 0 || ::close(fd) != 0) {
        const int error = errno;
        ::unlink(target.c_str());
        return platform::ErrnoError("cannot finish " + target, error);
    }
    extracted.size = total;
    extracted.sha256 = digest.HexDigest();
    return extracted;
}

}  // namespace

platform::Result<ExtractedFile> ExtractSingleFile(const std::string& archivePath,
                                                  const std::string& folder,
                                                  const std::string& name, int64_t maxBytes,
                                                  bool keepBytes) {
    OpenArchive archive(archivePath);
    return Extract(archive, archivePath, folder, name, maxBytes, keepBytes);
}

// archivePath serves only for the error texts; no archive is read from the disk here.
platform::Result<ExtractedFile> ExtractSingleFileFrom(std::string_view bytes,
                                                      const std::string& archivePath,
                                                      const std::string& folder,
                                                      const std::string& name, int64_t maxBytes,
                                                      bool keepBytes) {
    // Declared before the archive so that it is destroyed after it: the open handle keeps a
    // pointer to it.
    MemoryArchive memory{bytes};
    OpenArchive archive(memory);
    return Extract(archive, archivePath, folder, name, maxBytes, keepBytes);
}

}  // namespace launcher::update
