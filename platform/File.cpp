#include "platform/File.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstddef>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvara::platform {

namespace {

// Far beyond any position a header walk can reach, and far below where pread's offset
// arithmetic would overflow.
constexpr std::uint64_t kMaxPosition = std::uint64_t{1} << 62;

// Per thread: an alias lives on the stack of the thread that made it and is seen only by the
// opens of that thread, so workers that open files side by side never see another's.
thread_local const ScopedPathAlias* currentAlias = nullptr;

}  // namespace

ScopedPathAlias::ScopedPathAlias(std::string alias, std::string target)
    : alias_(std::move(alias)), target_(std::move(target)), previous_(currentAlias) {
    currentAlias = this;
}

ScopedPathAlias::~ScopedPathAlias() { currentAlias = previous_; }

const std::string& ScopedPathAlias::Resolve(const std::string& name) {
    for (const ScopedPathAlias* alias = currentAlias; alias != nullptr; alias = alias->previous_) {
        if (alias->alias_ == name) {
            return alias->target_;
        }
    }
    return name;
}

File::~File() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
}

bool File::Open(const char* fileName, std::uint32_t openFlags, FileException* error) {
    const std::string name = fileName != nullptr ? fileName : "";
    auto fail = [&](int systemError) {
        if (error != nullptr) {
            *error = FileException(FileException::Cause::OpenFailed, systemError, name);
        }
        return false;
    };
    if (IsOpen()) {
        return fail(EBUSY);
    }
    if (name.empty()) {
        return fail(ENOENT);
    }
    // This class only ever reads: a request to write or create is refused, not downgraded.
    if ((openFlags & (modeWrite | modeReadWrite | modeCreate)) != 0) {
        return fail(EACCES);
    }
    // Look before opening, so that a device or FIFO is never opened at all (opening some
    // devices has side effects); the check after opening closes the race.
    const std::string& path = ScopedPathAlias::Resolve(name);
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        return fail(errno);
    }
    if (!S_ISREG(status.st_mode)) {
        return fail(S_ISDIR(status.st_mode) ? EISDIR : EINVAL);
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
    descriptor_ = descriptor;
    position_ = 0;
    fileName_ = name;
    readAheadEnd_ = 0;
    DropBlock();
    return true;
}

std::uint32_t File::Read(void* buffer, std::uint32_t count) {
    if (!IsOpen()) {
        throw FileException(FileException::Cause::ReadError, EBADF, fileName_);
    }
    auto* destination = static_cast<std::byte*>(buffer);
    std::uint32_t delivered = 0;
    while (delivered < count) {
        const std::uint64_t at = position_ + delivered;
        const std::uint32_t wanted = count - delivered;
        const bool inSpan = at >= blockStart_ && at < blockStart_ + blockSpan_;
        if (!inSpan && !FetchBlock(at, wanted)) {
            delivered += ReadFromSystem(destination + delivered, wanted, at);
            break;
        }
        if (at >= blockStart_ + blockLength_) {
            break;  // the file ended inside the block: the rest of the destination stays as it was
        }
        const std::uint64_t held = blockStart_ + blockLength_ - at;
        const std::uint32_t take = held < wanted ? static_cast<std::uint32_t>(held) : wanted;
        std::memcpy(destination + delivered, block_.data() + (at - blockStart_), take);
        delivered += take;
    }
    position_ += delivered;
    bytesRead_ += delivered;
    return delivered;
}

bool File::FetchBlock(std::uint64_t at, std::uint32_t wanted) {
    if (at >= readAheadEnd_ || wanted > kBlockSize) {
        return false;
    }
    const std::uint64_t span = std::clamp<std::uint64_t>(readAheadEnd_ - at, wanted, kBlockSize);
    DropBlock();
    const std::int64_t got = ReadFully(block_.data(), span, at);
    if (got < 0) {
        return false;  // let the exact read meet the error where it would have met it unaided
    }
    blockStart_ = at;
    blockLength_ = static_cast<std::uint64_t>(got);
    blockSpan_ = span;
    return true;
}

std::uint32_t File::ReadFromSystem(std::byte* destination, std::uint32_t count, std::uint64_t at) {
    const std::int64_t got = ReadFully(destination, count, at);
    if (got < 0) {
        throw FileException(FileException::Cause::ReadError, errno, fileName_);
    }
    return static_cast<std::uint32_t>(got);
}

std::int64_t File::ReadFully(std::byte* destination, std::uint64_t count, std::uint64_t at) {
    std::uint64_t got = 0;
    while (got < count) {
        ++systemReads_;
        const ssize_t n = ::pread(descriptor_, destination + got, static_cast<std::size_t>(count - got),
                                  static_cast<off_t>(at + got));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return -1;
        }
        if (n == 0) {
            break;  // end of the file
        }
        got += static_cast<std::uint64_t>(n);
    }
    bytesFetched_ += got;
    return static_cast<std::int64_t>(got);
}

std::uint64_t File::Seek(std::int64_t offset, SeekPosition /*from*/) {
    if (!IsOpen()) {
        throw FileException(FileException::Cause::BadSeek, EBADF, fileName_);
    }
    if (offset < 0) {
        const std::uint64_t back = static_cast<std::uint64_t>(-(offset + 1)) + 1;
        if (back > position_) {
            throw FileException(FileException::Cause::BadSeek, EINVAL, fileName_);
        }
        position_ -= back;
    } else {
        if (static_cast<std::uint64_t>(offset) > kMaxPosition - position_) {
            throw FileException(FileException::Cause::BadSeek, EOVERFLOW, fileName_);
        }
        position_ += static_cast<std::uint64_t>(offset);
    }
    return position_;
}

void File::Close() {
    if (!IsOpen()) {
        return;
    }
    const int descriptor = descriptor_;
    std::string name = std::move(fileName_);
    descriptor_ = -1;
    position_ = 0;
    fileName_.clear();
    readAheadEnd_ = 0;
    DropBlock();
    // On Linux the descriptor is gone even when close reports an error, so the state above
    // is right either way; EINTR is not a failure to close.
    if (::close(descriptor) != 0 && errno != EINTR) {
        throw FileException(FileException::Cause::CloseError, errno, name);
    }
}

std::uint64_t File::GetLength() const {
    struct stat status {};
    if (!IsOpen() || ::fstat(descriptor_, &status) != 0) {
        throw FileException(FileException::Cause::ReadError, IsOpen() ? errno : EBADF, fileName_);
    }
    return static_cast<std::uint64_t>(status.st_size);
}

}  // namespace kelvara::platform
