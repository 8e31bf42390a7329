#include "platform/FileException.h"

#include <cstring>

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

std::string Message(FileException::Cause cause, int systemError, const std::string& fileName) {
    std::string text = Describe(cause);
    text += " '";
    text += fileName;
    text += "'";
    if (cause == FileException::Cause::BadSeek) {
        text += ": a size in the file points before its start";
    } else if (systemError != 0) {
        text += ": ";
        text += std::strerror(systemError);
    }
    return text;
}

}  // namespace

FileException::FileException(Cause cause, int systemError, const std::string& fileName)
    : std::runtime_error(Message(cause, systemError, fileName)),
      cause_(cause),
      systemError_(systemError),
      fileName_(fileName) {}

}  // namespace kelvara::platform
