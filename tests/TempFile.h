#pragma once

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

#include "samples/AviBuilder.h"

namespace kelvara::testing {

// A file in the temporary folder that lives as long as the object.
class TempFile {
public:
    explicit TempFile(const std::vector<std::uint8_t>& bytes, const std::string& suffix = ".avi") {
        const char* folder = std::getenv("TMPDIR");
        std::string pattern = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") +
                              "/kelvara-test-XXXXXX" + suffix;
        const int descriptor = ::mkstemps(pattern.data(), static_cast<int>(suffix.size()));
        if (descriptor < 0) {
            throw std::runtime_error("mkstemps failed");
        }
        ::close(descriptor);
        path_ = pattern;
        samples::WriteFile(path_, bytes);
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile() { ::unlink(path_.c_str()); }

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace kelvara::testing
