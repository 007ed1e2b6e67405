/*
 * Opens a regular file, remembers its size and reads ranges of it by absolute offset. The object
 * owns the descriptor: moving hands it over, and the destructor closes it. Reads do not move a
 * shared file position, so they can come in any order.
 */
#include "ReadOnlyFile.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RS {

std::optional<ReadOnlyFile> ReadOnlyFile::Open(const std::string& path) {
    // Not blocking: a path that names a pipe must fail below, not wait for a writer.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0) {
        return std::nullopt;
    }
    struct stat status {};
    // The check uses the open descriptor rather than the path, so it describes the very file that
    // will be read.
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        return std::nullopt;
    }
    return ReadOnlyFile(descriptor, static_cast<std::uint64_t>(status.st_size));
}

ReadOnlyFile::ReadOnlyFile(ReadOnlyFile&& other) noexcept : descriptor(other.descriptor), size(other.size) {
    // With -1 left behind, the destructor of the moved-from object closes nothing.
    other.descriptor = -1;
}

ReadOnlyFile::~ReadOnlyFile() {
    if (descriptor >= 0) {
        ::close(descriptor);
    }
}

std::optional<std::vector<std::uint8_t>> ReadOnlyFile::ReadAt(std::uint64_t offset,
                                                              std::uint64_t count) const {
    // Written without offset + count, which could wrap: with size 100, offset 90 and count 2^64 -
    // 50, the sum would be 40 and pass. The first test keeps size - offset from wrapping.
    if (offset > size || count > size - offset) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count));
    std::uint64_t done = 0;
    while (done < count) {
        // One call may deliver fewer bytes than asked for, so the loop continues from where the
        // last one ended.
        const ssize_t got = ::pread(descriptor, bytes.data() + done, static_cast<std::size_t>(count - done),
                                    static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return std::nullopt; // the file shrank under us, or the read failed
        }
        done += static_cast<std::uint64_t>(got);
    }
    return bytes;
}

} // namespace RS
