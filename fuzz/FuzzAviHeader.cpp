// Runs the whole header walk on arbitrary bytes: open, main header, stream lists, records.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include <sys/mman.h>
#include <unistd.h>

#include "reader/AviHeaderReader.h"

namespace {

// One in-memory file for the whole run, reached by path as a user's file would be.
struct MemoryFile {
    int descriptor = ::memfd_create("kelvara-fuzz", MFD_CLOEXEC);
    std::string path = "/proc/self/fd/" + std::to_string(descriptor);
};

void RequireTerminated(const char* text, std::size_t capacity) {
    if (::strnlen(text, capacity) == capacity) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static MemoryFile file;
    if (file.descriptor < 0 || ::ftruncate(file.descriptor, 0) != 0 ||
        ::pwrite(file.descriptor, data, size, 0) != static_cast<ssize_t>(size)) {
        std::abort();
    }
    kelvara::AviHeaderReader reader;
    if (!reader.Open(file.path.c_str(), kelvara::platform::File::modeRead | kelvara::platform::File::typeBinary)) {
        std::abort();
    }
    try {
        if (reader.ReadMainHeader() && reader.ReadStreamHeaders()) {
            std::int32_t count = 0;
            const kelvara::StreamInfo* streams = reader.GetStreams(count);
            for (std::int32_t i = 0; streams != nullptr && i < count; ++i) {
                RequireTerminated(streams[i].durationText, sizeof streams[i].durationText);
                RequireTerminated(streams[i].codecName, sizeof streams[i].codecName);
                RequireTerminated(streams[i].codecCompany, sizeof streams[i].codecCompany);
            }
        }
        // Backward skips may read a byte again, but every identifier read lies beyond the one
        // before it, so reading stays within a small multiple of the file's size.
        if (reader.BytesRead() > 64 * (std::uint64_t{size} + 1)) {
            std::abort();
        }
        reader.Close();
    } catch (const kelvara::platform::FileException&) {
        // a skip before the start of the file: reported to the user, not a fault
    }
    return 0;
}
