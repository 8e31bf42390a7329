#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "platform/FileException.h"

namespace kelvara::platform {

// Where a File's bytes come from: a local file or a server. File keeps the position, the
// read-ahead block and the end-of-file rules; a source only copies bytes at an offset.
class ByteSource {
public:
    virtual ~ByteSource() = default;

    // Copies up to destination.size() bytes from `offset`; fewer only where the source ends.
    // Throws FileException (a read error) when the bytes cannot be had.
    virtual std::size_t ReadAt(std::uint64_t offset, std::span<std::byte> destination) = 0;

    // The length of the file. Throws FileException when it cannot be learned.
    virtual std::uint64_t Size() = 0;

    // Reads below `end` are likely to follow. A source whose every fetch costs a round trip may
    // fetch ahead towards it; a local file ignores it (File's own block serves it).
    virtual void ExpectReadsBelow(std::uint64_t /*end*/) {}

    // Releases what the source holds. Throws FileException on a refused close.
    virtual void Close() = 0;

    // What was asked of the system or the server: fetches and the bytes they brought.
    std::uint64_t Fetches() const noexcept { return fetches_; }
    std::uint64_t BytesFetched() const noexcept { return bytesFetched_; }

protected:
    std::uint64_t fetches_ = 0;
    std::uint64_t bytesFetched_ = 0;
};

// Opens the names that are not local paths (web addresses). A program that reads them installs
// one with File::SetRemoteSources before it starts any thread; Open is called from any thread.
class RemoteSources {
public:
    virtual ~RemoteSources() = default;
    virtual bool Handles(const std::string& name) const = 0;
    // The open source, or null with the cause in `error`.
    virtual std::unique_ptr<ByteSource> Open(const std::string& name, FileException& error) const = 0;
    // Hands `visit` each file below a collection's address (s3://BUCKET/PREFIX/); false where
    // `visit` stopped the walk. Throws FileException where the collection cannot be listed;
    // sources that know no collections say so.
    virtual bool List(const std::string& name, const std::function<bool(const std::string&)>& visit) const {
        (void)visit;
        throw FileException(FileException::Cause::ReadError, "these sources cannot list a collection", name);
    }
};

}  // namespace kelvara::platform
