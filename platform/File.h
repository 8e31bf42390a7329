#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/ByteSource.h"
#include "platform/FileException.h"

namespace kelvara::platform {

// A read-only file with the semantics the header walk relies on: short reads at the end of
// the file leave the rest of the destination alone, relative seeks may pass the end but not
// the start, and every byte actually read is counted. The bytes come from a source: a local
// file, or a server where one is installed for names that are web addresses.
class File {
public:
    // Open flags, values as the inspection passes them.
    static constexpr std::uint32_t modeRead = 0x0000;
    static constexpr std::uint32_t modeWrite = 0x0001;
    static constexpr std::uint32_t modeReadWrite = 0x0002;
    static constexpr std::uint32_t shareCompat = 0x0000;
    static constexpr std::uint32_t modeCreate = 0x1000;
    static constexpr std::uint32_t typeBinary = 0x8000;

    enum class SeekPosition { current };

    File() = default;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    virtual ~File();

    // Opens an existing regular file for reading. Anything that asks for writing or creating,
    // and anything that is not a regular file, fails. Never blocks. On failure returns false and,
    // when `error` is given, stores the cause there; it never throws. A name that the installed
    // remote sources handle is opened by them instead (which waits for the server, up to its
    // timeouts).
    virtual bool Open(const char* fileName, std::uint32_t openFlags, FileException* error = nullptr);

    // Reads from a source the caller made (bytes in memory, a caller's reader) under `name`,
    // which only messages show. False when a file is already open.
    bool OpenSource(std::unique_ptr<ByteSource> source, std::string name);

    // Reads up to `count` bytes at the current position and advances it by what arrived.
    std::uint32_t Read(void* buffer, std::uint32_t count);

    // Moves the position by `offset`; returns the new position.
    std::uint64_t Seek(std::int64_t offset, SeekPosition from);

    virtual void Close();

    bool IsOpen() const noexcept { return source_ != nullptr; }
    std::uint64_t GetPosition() const noexcept { return position_; }
    std::uint64_t GetLength() const;
    const std::string& GetFileName() const noexcept { return fileName_; }

    // Bytes that Read handed to its callers since construction; proves that only the header
    // region is read.
    std::uint64_t BytesDelivered() const noexcept { return bytesDelivered_; }

    // Reads below `end` (an offset from the start of the file) may be fetched from the system
    // ahead of need, a block of up to kBlockSize bytes at a time, and served from memory; reads
    // at or beyond it go to the system exactly as asked. Nothing else changes: a short read at
    // the end of the file still leaves the rest of the destination alone.
    void SetReadAhead(std::uint64_t end);
    std::uint64_t ReadAheadEnd() const noexcept { return readAheadEnd_; }
    // One block holds a typical header list whole, so that a second walk over it (the header
    // facts) is served from memory.
    static constexpr std::uint32_t kBlockSize = 16384;

    // At most the bytes the source would be asked for if `count` bytes were read at `at` now:
    // 0 when the block holds them all. Lets a caller keep to a budget of bytes.
    std::uint64_t FetchCost(std::uint64_t at, std::uint32_t count) const noexcept;

    // The reads the source made of the system, or the requests it sent a server.
    std::uint64_t SourceFetches() const noexcept { return source_ ? source_->Fetches() : 0; }
    // The bytes those reads or requests brought in: for a server, all that arrived, read ahead
    // or not.
    std::uint64_t BytesSourceReceived() const noexcept { return source_ ? source_->BytesFetched() : 0; }
    // The bytes this file took from its source (its block and its exact reads). For a local file
    // the same as BytesSourceReceived; a server's source fetches more per request than the file
    // takes, and a read budget is about what the file takes.
    std::uint64_t BytesTakenFromSource() const noexcept { return bytesTakenFromSource_; }

    // Installs the sources for names that are not local paths; null removes them. Call it
    // before any thread opens a file: the sources must outlive every File opened through them.
    static void SetRemoteSources(const RemoteSources* sources) noexcept;
    // Lists a collection through the installed sources (RemoteSources::List); throws
    // FileException where there are none or the listing failed.
    static bool ListRemote(const std::string& name, const std::function<bool(const std::string&)>& visit);

    // While it lives, the opens and listings of this thread alone use `sources` instead of the
    // program's: for a library that reads addresses in some calls and never in others.
    class ScopedRemoteSources {
    public:
        explicit ScopedRemoteSources(const RemoteSources* sources) noexcept;
        ~ScopedRemoteSources();
        ScopedRemoteSources(const ScopedRemoteSources&) = delete;
        ScopedRemoteSources& operator=(const ScopedRemoteSources&) = delete;

    private:
        const RemoteSources* previous_;
    };

private:
    // Reads [at, at + count) from the source into `destination`; stops early at the end of the file.
    std::uint32_t ReadFromSource(std::byte* destination, std::uint32_t count, std::uint64_t at);
    // Fills the block from `at` for a read of `wanted` bytes; false when the read is not one for
    // the block (outside the read-ahead window, too long) or the system failed.
    bool FetchBlock(std::uint64_t at, std::uint32_t wanted);
    void DropBlock() noexcept { blockStart_ = blockLength_ = blockSpan_ = 0; }

    std::unique_ptr<ByteSource> source_;
    std::uint64_t position_ = 0;
    std::uint64_t bytesDelivered_ = 0;
    std::uint64_t bytesTakenFromSource_ = 0;
    std::uint64_t readAheadEnd_ = 0;
    std::array<std::byte, kBlockSize> block_{};
    std::uint64_t blockStart_ = 0;
    std::uint64_t blockLength_ = 0;  // bytes the block holds
    std::uint64_t blockSpan_ = 0;    // bytes asked for; more than it holds where the file ended
    std::string fileName_;
    std::string shownName_;  // for messages: a web address without its credentials
};

// While one lives, File::Open of exactly `alias` opens `target` instead. A path that was
// lower-cased for the inspection so still reaches the file the user chose on a file system
// whose names are case-sensitive. For the thread that made it; the newest one wins.
class ScopedPathAlias {
public:
    ScopedPathAlias(std::string alias, std::string target);
    ScopedPathAlias(const ScopedPathAlias&) = delete;
    ScopedPathAlias& operator=(const ScopedPathAlias&) = delete;
    ~ScopedPathAlias();

    // The path to open for `name`.
    static const std::string& Resolve(const std::string& name);

private:
    std::string alias_;
    std::string target_;
    const ScopedPathAlias* previous_;
};

}  // namespace kelvara::platform
