#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/ByteSource.h"
#include "platform/HttpSource.h"

// What the web module and the program hand each other: plain C, an opaque handle, byte
// buffers, integers and C strings. Each side keeps its own C++ runtime (the program links its
// copy statically), so no C++ object, string or exception may cross.
extern "C" {

struct KelvaraWebOptions {
    std::int64_t connectTimeoutMs;
    std::int64_t totalTimeoutMs;
    long maxRedirects;
    std::uint64_t maxRequests;
    std::uint64_t maxBytes;
};

// Why a call failed: the FileException cause (its number), or kKelvaraWebOutOfMemory; the
// system's error number, or the reason as text; and whether the budget ran out.
enum { kKelvaraWebOutOfMemory = -1 };
struct KelvaraWebError {
    int cause;
    int systemError;
    int budgetSpent;  // non-zero: refused for the file's budget (FileException::budgetSpent)
    char reason[1024];  // NUL-terminated, cut where longer
};

// Opaque: only the module knows what they hold.
struct KelvaraWebSources;
struct KelvaraWebFile;

// Every function returns at once on failure with `error` filled; none throws.
struct KelvaraWebFunctions {
    std::size_t tableSize;  // sizeof(KelvaraWebFunctions) as the module was built
    // Makes the sources (initialising libcurl), once; null where that failed.
    KelvaraWebSources* (*makeSources)(const KelvaraWebOptions* options);
    // The open file, or null.
    KelvaraWebFile* (*open)(const KelvaraWebSources* sources, const char* address, KelvaraWebError* error);
    // 0 with the bytes copied in *copied (fewer only where the file ends); -1 on failure.
    int (*readAt)(KelvaraWebFile* file, std::uint64_t offset, void* destination, std::size_t count,
                  std::size_t* copied, KelvaraWebError* error);
    int (*size)(KelvaraWebFile* file, std::uint64_t* length, KelvaraWebError* error);
    void (*expectReadsBelow)(KelvaraWebFile* file, std::uint64_t end);
    // The requests made for the file so far, and the bytes they brought.
    void (*counters)(const KelvaraWebFile* file, std::uint64_t* fetches, std::uint64_t* bytesFetched);
    int (*close)(KelvaraWebFile* file, KelvaraWebError* error);
    void (*release)(KelvaraWebFile* file);
    // Frees what makeSources made.
    void (*freeSources)(KelvaraWebSources* sources);
};

// The one function the web module exports. The number in the name changes whenever the table
// or its types do, so that a stale module is refused instead of misread.
using GetWebFunctions = const KelvaraWebFunctions* (*)();
}

namespace kelvara::platform {

inline constexpr const char* kWebFunctionsSymbol = "kelvara_web_functions_v3";

// Web addresses through the web module, which alone links libcurl. The module is loaded when
// the first web address is opened, from whichever thread that happens in, and only once: a
// run over local files never maps libcurl and its TLS stack, nor pays for initialising them.
// A module that cannot be loaded makes every web address fail to open with the reason.
class WebModuleSources final : public RemoteSources {
public:
    // `modulePath` is taken from the folder of the running program where it is relative, so
    // the same rule finds the module in the build tree, an install prefix and a package.
    explicit WebModuleSources(HttpOptions options, std::string modulePath = DefaultModulePath());

    bool Handles(const std::string& name) const override;
    std::unique_ptr<ByteSource> Open(const std::string& name, FileException& error) const override;

    // The module's place as configured: relative to the program's folder.
    static std::string DefaultModulePath();

    ~WebModuleSources() override;
    WebModuleSources(const WebModuleSources&) = delete;
    WebModuleSources& operator=(const WebModuleSources&) = delete;

private:
    void Load() const;

    HttpOptions options_;
    std::string modulePath_;
    mutable std::once_flag loaded_;
    mutable const KelvaraWebFunctions* functions_ = nullptr;
    mutable KelvaraWebSources* sources_ = nullptr;
    mutable std::string problem_;  // why there are no sources
};

}  // namespace kelvara::platform
