/*
 * Reads a file through a ByteSource chosen at open: a remote source when one handles the name,
 * else a local file after alias resolution. File keeps the position and one block. Read serves
 * from the block, refills it through FetchBlock inside the window that SetReadAhead sets, and
 * otherwise reads the source directly. Seek only moves the position. Aliases and per-thread remote
 * sources are thread-local stacks, and each scope restores the one before it.
 */
#include "platform/File.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstddef>
#include <utility>

#include "platform/PosixSource.h"
#include "platform/WebAddress.h"

namespace kelvara::platform {

namespace {

// Far beyond any position a header walk can reach, and far below where pread's offset
// arithmetic would overflow.
constexpr std::uint64_t kMaxPosition = std::uint64_t{1} << 62;

// Per thread: an alias lives on the stack of the thread that made it and is seen only by the
// opens of that thread, so workers that open files side by side never see another's.
thread_local const ScopedPathAlias* currentAlias = nullptr;

// The process-wide sources set by SetRemoteSources; a ScopedRemoteSources overrides them on its
// own thread only.
const RemoteSources* remoteSources = nullptr;
thread_local const RemoteSources* threadRemoteSources = nullptr;

// Null from both leaves only local paths, which go to PosixSource.
const RemoteSources* SourcesInUse() { return threadRemoteSources != nullptr ? threadRemoteSources : remoteSources; }

}  // namespace

// Each alias links to the one made before it on this thread, so nested aliases form a stack that
// Resolve walks from the newest.
ScopedPathAlias::ScopedPathAlias(std::string alias, std::string target)
    : alias_(std::move(alias)), target_(std::move(target)), previous_(currentAlias) {
    currentAlias = this;
}

// Restoring the previous pointer holds only when aliases end in reverse order of creation, as
// stack objects do.
ScopedPathAlias::~ScopedPathAlias() { currentAlias = previous_; }

// The newest alias with an exactly equal name wins; without a match the caller's own string comes
// back, so the reference lives only as long as that string or the alias.
const std::string& ScopedPathAlias::Resolve(const std::string& name) {
    for (const ScopedPathAlias* alias = currentAlias; alias != nullptr; alias = alias->previous_) {
        if (alias->alias_ == name) {
            return alias->target_;
        }
    }
    return name;
}

void File::SetRemoteSources(const RemoteSources* sources) noexcept { remoteSources = sources; }

File::ScopedRemoteSources::ScopedRemoteSources(const RemoteSources* sources) noexcept : previous_(threadRemoteSources) {
    threadRemoteSources = sources;
}

File::ScopedRemoteSources::~ScopedRemoteSources() { threadRemoteSources = previous_; }

bool File::ListRemote(const std::string& name, const std::function<bool(const std::string&)>& visit) {
    const RemoteSources* sources = SourcesInUse();
    if (sources == nullptr || !sources->Handles(name)) {
        throw FileException(FileException::Cause::ReadError, "this program reads no such address", name);
    }
    return sources->List(name, visit);
}

File::~File() = default;  // the source closes itself

bool File::Open(const char* fileName, std::uint32_t openFlags, FileException* error) {
    const std::string name = fileName != nullptr ? fileName : "";
    // Errors and shownName_ carry the masked form of a web address, not the name as given.
    const std::string shownName = IsWebAddress(name) ? MaskCredentials(name) : name;
    auto fail = [&](int systemError) {
        if (error != nullptr) {
            *error = FileException(FileException::Cause::OpenFailed, systemError, shownName);
        }
        return false;
    };
    // An open File is not reopened or closed here; the call fails with EBUSY.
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
    // A failing source fills this with its own cause, which is handed on unchanged.
    FileException cause(FileException::Cause::OpenFailed, 0, shownName);
    std::unique_ptr<ByteSource> source;
    if (const RemoteSources* sources = SourcesInUse(); sources != nullptr && sources->Handles(name)) {
        source = sources->Open(name, cause);
    } else {
        source = PosixSource::Open(ScopedPathAlias::Resolve(name), shownName, cause);
    }
    if (source == nullptr) {
        if (error != nullptr) {
            *error = std::move(cause);
        }
        return false;
    }
    source_ = std::move(source);
    position_ = 0;
    fileName_ = name;
    shownName_ = shownName;
    // A fresh open has no read-ahead window, so reads go straight to the source until SetReadAhead
    // is called.
    readAheadEnd_ = 0;
    DropBlock();
    return true;
}

bool File::OpenSource(std::unique_ptr<ByteSource> source, std::string name) {
    if (IsOpen() || source == nullptr) {
        return false;
    }
    source_ = std::move(source);
    position_ = 0;
    // A supplied source's name is shown as given, with no masking.
    shownName_ = name;
    fileName_ = std::move(name);
    readAheadEnd_ = 0;
    DropBlock();
    return true;
}

void File::SetReadAhead(std::uint64_t end) {
    readAheadEnd_ = end;
    if (source_ != nullptr) {
        source_->ExpectReadsBelow(end);
    }
}

std::uint32_t File::Read(void* buffer, std::uint32_t count) {
    if (!IsOpen()) {
        throw FileException(FileException::Cause::ReadError, EBADF, shownName_);
    }
    auto* destination = static_cast<std::byte*>(buffer);
    std::uint32_t delivered = 0;
    // Each pass serves from the block when the position lies in the span last fetched; a read
    // outside the window, or larger than a block, goes straight into the destination and ends the
    // loop.
    while (delivered < count) {
        const std::uint64_t at = position_ + delivered;
        const std::uint32_t wanted = count - delivered;
        const bool inSpan = at >= blockStart_ && at < blockStart_ + blockSpan_;
        if (!inSpan && !FetchBlock(at, wanted)) {
            delivered += ReadFromSource(destination + delivered, wanted, at);
            break;
        }
        if (at >= blockStart_ + blockLength_) {
            break;  // the file ended inside the block: the rest of the destination stays as it was
        }
        // Block at 1000 holding 300 bytes, reading at 1100: held is 200, so a request for 50 takes
        // 50.
        const std::uint64_t held = blockStart_ + blockLength_ - at;
        const std::uint32_t take = held < wanted ? static_cast<std::uint32_t>(held) : wanted;
        std::memcpy(destination + delivered, block_.data() + (at - blockStart_), take);
        delivered += take;
    }
    // The position moves only by what was delivered, so a short read at the end of the file leaves
    // it at the end.
    position_ += delivered;
    bytesDelivered_ += delivered;
    return delivered;
}

// The bytes a read would pull from the source: none when it lies wholly in the block, the fetch
// FetchBlock would make when it starts inside the window, else the count itself.
std::uint64_t File::FetchCost(std::uint64_t at, std::uint32_t count) const noexcept {
    // Written with subtractions after count <= blockLength_ is known, so at + count cannot
    // overflow.
    if (at >= blockStart_ && count <= blockLength_ && at - blockStart_ <= blockLength_ - count) {
        return 0;
    }
    if (at < readAheadEnd_ && count <= kBlockSize) {
        return std::clamp<std::uint64_t>(readAheadEnd_ - at, count, kBlockSize);
    }
    return count;
}

bool File::FetchBlock(std::uint64_t at, std::uint32_t wanted) {
    if (at >= readAheadEnd_ || wanted > kBlockSize) {
        return false;
    }
    // Rest of the window, at least the wanted bytes, at most a block: window end 5000, at 4900,
    // wanted 40 gives 100, or kBlockSize if that is smaller.
    const std::uint64_t span = std::clamp<std::uint64_t>(readAheadEnd_ - at, wanted, kBlockSize);
    DropBlock();
    std::size_t got = 0;
    try {
        got = source_->ReadAt(at, std::span(block_.data(), static_cast<std::size_t>(span)));
    } catch (const FileException&) {
        return false;  // let the exact read meet the error where it would have met it unaided
    }
    bytesTakenFromSource_ += got;
    blockStart_ = at;
    blockLength_ = got;
    // The span is what was asked for, not what came: a position inside it but past blockLength_
    // means the file ended there, and Read stops without fetching again.
    blockSpan_ = span;
    return true;
}

std::uint32_t File::ReadFromSource(std::byte* destination, std::uint32_t count, std::uint64_t at) {
    const std::size_t got = source_->ReadAt(at, std::span(destination, count));
    bytesTakenFromSource_ += got;
    return static_cast<std::uint32_t>(got);
}

// Every offset counts from the current position; the origin argument is not read.
std::uint64_t File::Seek(std::int64_t offset, SeekPosition /*from*/) {
    if (!IsOpen()) {
        throw FileException(FileException::Cause::BadSeek, EBADF, shownName_);
    }
    if (offset < 0) {
        // Negates without overflow even for the least int64: -(INT64_MIN + 1) + 1 is 2^63.
        const std::uint64_t back = static_cast<std::uint64_t>(-(offset + 1)) + 1;
        if (back > position_) {
            throw FileException(FileException::Cause::BadSeek, EINVAL, shownName_);
        }
        position_ -= back;
    } else {
        // Compared as a subtraction so the sum cannot wrap; a seek that would pass kMaxPosition
        // throws.
        if (static_cast<std::uint64_t>(offset) > kMaxPosition - position_) {
            throw FileException(FileException::Cause::BadSeek, EOVERFLOW, shownName_);
        }
        position_ += static_cast<std::uint64_t>(offset);
    }
    return position_;
}

void File::Close() {
    if (!IsOpen()) {
        return;
    }
    // Moved out first, so the source is destroyed when this call ends, even if its Close throws.
    std::unique_ptr<ByteSource> source = std::move(source_);
    position_ = 0;
    fileName_.clear();
    shownName_.clear();
    readAheadEnd_ = 0;
    DropBlock();
    // The state above is right whether or not the source closes cleanly.
    source->Close();
}

std::uint64_t File::GetLength() const {
    if (!IsOpen()) {
        throw FileException(FileException::Cause::ReadError, EBADF, shownName_);
    }
    return source_->Size();
}

}  // namespace kelvara::platform
