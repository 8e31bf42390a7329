#pragma once

#include <memory>
#include <string>

#include "platform/ByteSource.h"

namespace kelvara::platform {

// A local regular file, read with pread.
class PosixSource final : public ByteSource {
public:
    // Opens `path` for reading: a regular file only, looked at before opening so that a device
    // or FIFO is never opened, and under a shared advisory lock. Null with `error` filled in
    // (naming `displayName`) on failure.
    static std::unique_ptr<PosixSource> Open(const std::string& path, const std::string& displayName,
                                             FileException& error);

    ~PosixSource() override;

    std::size_t ReadAt(std::uint64_t offset, std::span<std::byte> destination) override;
    std::uint64_t Size() override;
    void Close() override;

private:
    PosixSource(int descriptor, std::string displayName);

    int descriptor_;
    std::string displayName_;
};

}  // namespace kelvara::platform
