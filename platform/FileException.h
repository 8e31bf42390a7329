#pragma once

#include <stdexcept>
#include <string>

namespace kelvara::platform {

// The system's text for an errno value. Unlike strerror it is safe to call from several
// threads at once.
std::string SystemErrorText(int systemError);

// Raised by File on a system read error, a seek before the start of the file, or a refused close;
// an open failure only fills one in when the caller asks for it. A failure that has no errno
// (an HTTP status, a TLS or name lookup failure, a used-up request budget) carries its reason
// as text instead.
class FileException : public std::runtime_error {
public:
    enum class Cause { OpenFailed, ReadError, BadSeek, CloseError };

    FileException(Cause cause, int systemError, const std::string& fileName);
    FileException(Cause cause, const std::string& reason, const std::string& fileName);

    Cause cause() const noexcept { return cause_; }
    int systemError() const noexcept { return systemError_; }
    const std::string& fileName() const noexcept { return fileName_; }
    // The reason given as text; empty when the cause is an errno.
    const std::string& reason() const noexcept { return reason_; }
    // Whether the read was refused because the file would cost more than a server's file may
    // (its budget of requests or bytes), rather than because the bytes could not be had.
    bool budgetSpent() const noexcept { return budgetSpent_; }
    FileException& MarkBudgetSpent() noexcept {
        budgetSpent_ = true;
        return *this;
    }

private:
    Cause cause_;
    int systemError_;
    std::string fileName_;
    std::string reason_;
    bool budgetSpent_ = false;
};

}  // namespace kelvara::platform
