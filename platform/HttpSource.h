#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/ByteSource.h"

namespace kelvara::platform {

// What one remote file may cost, and how long it may take.
struct HttpOptions {
    // Per file: from the start of the first request to the end of the last.
    std::chrono::milliseconds connectTimeout{10'000};
    std::chrono::milliseconds totalTimeout{30'000};
    long maxRedirects = 5;
    // A header walk over a sound file needs one request, rarely two; a crafted file whose
    // stream lists lie far apart could otherwise make one request per list.
    std::uint64_t maxRequests = 16;
    std::uint64_t maxBytes = std::uint64_t{4} << 20;
};

// For tests alone: a libcurl option (its CURLoption number) to take as refused, as a libcurl
// built otherwise may refuse it, and a file of certificates to trust instead of the system's.
// Set before any transfer; the default is none of either.
struct HttpTestSeams {
    int refusedOption = 0;
    std::string trustedCertificates;
};
void SetHttpTestSeams(HttpTestSeams seams);

// Files at http:// and https:// addresses, read with range requests through libcurl.
// Construct it before any transfer (the first one initialises libcurl, once); then Open may be
// called from any number of threads at once, each file using a connection handle of its own
// thread. kelvara-report makes it in the web module, when the first web address comes.
class HttpSources final : public RemoteSources {
public:
    explicit HttpSources(HttpOptions options = {});

    bool Handles(const std::string& name) const override;
    std::unique_ptr<ByteSource> Open(const std::string& name, FileException& error) const override;

    // The first request asks for this much: twice the 16 KiB that a header list normally
    // stays within, so that one round trip covers it, and little enough that a second request,
    // where a header list is longer, still keeps a file well under 64 KiB.
    static constexpr std::uint64_t kFirstRequestBytes = 32 * 1024;

private:
    HttpOptions options_;
};

}  // namespace kelvara::platform
