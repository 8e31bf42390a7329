#pragma once

#include <stdexcept>
#include <string>

namespace kelvara::platform {

// The system's text for an errno value. Unlike strerror it is safe to call from several
// threads at once.
std::string SystemErrorText(int systemError);

// Raised by File on a system read error, a seek before the start of the file, or a refused close;
// an open failure only fills one in when the caller asks for it.
class FileException : public std::runtime_error {
public:
    enum class Cause { OpenFailed, ReadError, BadSeek, CloseError };

    FileException(Cause cause, int systemError, const std::string& fileName);

    Cause cause() const noexcept { return cause_; }
    int systemError() const noexcept { return systemError_; }
    const std::string& fileName() const noexcept { return fileName_; }

private:
    Cause cause_;
    int systemError_;
    std::string fileName_;
};

}  // namespace kelvara::platform
