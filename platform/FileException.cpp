#include "platform/FileException.h"

#include <system_error>

namespace kelvara::platform {

namespace {

const char* Describe(FileException::Cause cause) {
    switch (cause) {
        case FileException::Cause::OpenFailed: return "cannot open";
        case FileException::Cause::ReadError: return "read error in";
        case FileException::Cause::BadSeek: return "seek outside";
        case FileException::Cause::CloseError: return "cannot close";
    }
    return "file error in";
}

std::string Message(FileException::Cause cause, int systemError, const std::string& reason,
                    const std::string& fileName) {
    std::string text = Describe(cause);
    text += " '";
    text += fileName;
    text += "'";
    if (cause == FileException::Cause::BadSeek) {
        text += ": a size in the file points before its start";
    } else if (!reason.empty()) {
        text += ": ";
        text += reason;
    } else if (systemError != 0) {
        text += ": ";
        text += std::error_code(systemError, std::generic_category()).message();
    }
    return text;
}

}  // namespace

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
