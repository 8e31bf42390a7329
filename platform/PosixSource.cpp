#include "platform/PosixSource.h"

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvara::platform {

std::unique_ptr<PosixSource> PosixSource::Open(const std::string& path, const std::string& displayName,
                                               FileException& error) {
    auto fail = [&](int systemError) {
        error = FileException(FileException::Cause::OpenFailed, systemError, displayName);
        return nullptr;
    };
    // Look before opening, so that a device or FIFO is never opened at all (opening some
    // devices has side effects); the check after opening closes the race.
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        return fail(errno);
    }
    if (S_ISDIR(status.st_mode)) {
        return fail(EISDIR);
    }
    if (!S_ISREG(status.st_mode)) {
        // No errno says this; EINVAL's words would blame the caller.
        error = FileException(FileException::Cause::OpenFailed, std::string("not a regular file"), displayName);
        return nullptr;
    }
    int descriptor = -1;
    do {
        descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) {
        return fail(errno);
    }
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        const int systemError = errno != 0 ? errno : EINVAL;
        ::close(descriptor);
        return fail(systemError);
    }
    // POSIX has no share modes. The exclusive open exists so that the file does not change
    // while its headers are read; a shared advisory lock gives that against cooperating
    // writers (they take exclusive locks) and fails the open while one holds the file, yet
    // lets other readers in. File systems without locks are read unlocked.
    if (::flock(descriptor, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        ::close(descriptor);
        return fail(EWOULDBLOCK);
    }
    return std::unique_ptr<PosixSource>(new PosixSource(descriptor, displayName));
}

PosixSource::PosixSource(int descriptor, std::string displayName)
    : descriptor_(descriptor), displayName_(std::move(displayName)) {}

PosixSource::~PosixSource() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
}

std::size_t PosixSource::ReadAt(std::uint64_t offset, std::span<std::byte> destination) {
    std::size_t got = 0;
    while (got < destination.size()) {
        ++fetches_;
        const ssize_t n = ::pread(descriptor_, destination.data() + got, destination.size() - got,
                                  static_cast<off_t>(offset + got));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw FileException(FileException::Cause::ReadError, errno, displayName_);
        }
        if (n == 0) {
            break;  // end of the file
        }
        got += static_cast<std::size_t>(n);
    }
    bytesFetched_ += got;
    return got;
}

std::uint64_t PosixSource::Size() {
    struct stat status {};
    if (::fstat(descriptor_, &status) != 0) {
        throw FileException(FileException::Cause::ReadError, errno, displayName_);
    }
    return static_cast<std::uint64_t>(status.st_size);
}

void PosixSource::Close() {
    const int descriptor = descriptor_;
    descriptor_ = -1;
    // On Linux the descriptor is gone even when close reports an error; EINTR is not a
    // failure to close.
    if (descriptor >= 0 && ::close(descriptor) != 0 && errno != EINTR) {
        throw FileException(FileException::Cause::CloseError, errno, displayName_);
    }
}

}  // namespace kelvara::platform
