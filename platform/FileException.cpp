/*
 * Turns a file error's cause, errno or text reason, and file name into the message a FileException
 * carries. Message picks a phrase for the cause and adds the most specific detail it has;
 * SystemErrorText gets the errno text through whichever strerror_r shape the library provides.
 */
#include "platform/FileException.h"

#include <cstring>

namespace kelvara::platform {

namespace {

// strerror_r comes in two shapes: GNU's returns the text, POSIX's fills the buffer.
[[maybe_unused]] const char* ErrorTextFrom(const char* text, const char* /*buffer*/) { return text; }
// POSIX shape: a result of 0 means the buffer holds the text.
[[maybe_unused]] const char* ErrorTextFrom(int failed, const char* buffer) {
    return failed == 0 ? buffer : "Unknown error";
}

const char* Describe(FileException::Cause cause) {
    switch (cause) {
        case FileException::Cause::OpenFailed: return "cannot open";
        case FileException::Cause::ReadError: return "read error in";
        case FileException::Cause::BadSeek: return "seek outside";
        case FileException::Cause::CloseError: return "cannot close";
    }
    // Reached only for a value outside the four causes.
    return "file error in";
}

std::string Message(FileException::Cause cause, int systemError, const std::string& reason,
                    const std::string& fileName) {
    // A source without a name (a caller's reader, bytes in memory) has only its reason to give.
    if (fileName.empty() && !reason.empty()) return reason;
    std::string text = Describe(cause);
    text += " '";
    text += fileName;
    text += "'";
    // The seek's fixed explanation outranks any reason or errno, and a text reason outranks the
    // errno: ReadError with errno 5 on "a.avi" gives "read error in 'a.avi': " plus the system's
    // text for 5.
    if (cause == FileException::Cause::BadSeek) {
        text += ": a size in the file points before its start";
    } else if (!reason.empty()) {
        text += ": ";
        text += reason;
    } else if (systemError != 0) {
        text += ": ";
        text += SystemErrorText(systemError);
    }
    return text;
}

}  // namespace

std::string SystemErrorText(int systemError) {
    char buffer[256] = {};
    // The return type of strerror_r picks the matching ErrorTextFrom overload.
    return ErrorTextFrom(strerror_r(systemError, buffer, sizeof buffer), buffer);
}

FileException::FileException(Cause cause, int systemError, const std::string& fileName)
    : std::runtime_error(Message(cause, systemError, {}, fileName)),
      cause_(cause),
      systemError_(systemError),
      fileName_(fileName) {}

FileException::FileException(Cause cause, const std::string& reason, const std::string& fileName)
    : std::runtime_error(Message(cause, 0, reason, fileName)),
      cause_(cause),
      systemError_(0),
      fileName_(fileName),
      reason_(reason) {}

}  // namespace kelvara::platform
