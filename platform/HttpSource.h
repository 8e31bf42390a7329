#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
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
    std::string signingDate;  // S3 requests signed at this time (YYYYMMDDTHHMMSSZ) instead of now
};
void SetHttpTestSeams(HttpTestSeams seams);

struct S3Access;

// Files at http:// and https:// addresses, and S3 objects at s3://BUCKET/KEY addresses (signed
// where credentials are found, see FindS3Settings), read with range requests through libcurl.
// Construct it before any transfer (the first one initialises libcurl, once); then Open may be
// called from any number of threads at once, each file using a connection handle of its own
// thread. kelvara-report makes it in the web module, when the first web address comes.
class HttpSources final : public RemoteSources {
public:
    explicit HttpSources(HttpOptions options = {});
    ~HttpSources() override;
    HttpSources(const HttpSources&) = delete;
    HttpSources& operator=(const HttpSources&) = delete;

    bool Handles(const std::string& name) const override;
    std::unique_ptr<ByteSource> Open(const std::string& name, FileException& error) const override;

    // The first request asks for this much: twice the 16 KiB that a header list normally
    // stays within, so that one round trip covers it, and little enough that a second request,
    // where a header list is longer, still keeps a file well under 64 KiB.
    static constexpr std::uint64_t kFirstRequestBytes = 32 * 1024;

    // Hands `visit` the address of every object below an s3://BUCKET/PREFIX address whose key
    // ends in ".avi" in any letter case, listed page by page (kListPageKeys a request) so that no
    // more than a page is held. A PREFIX that does not end in '/' is a folder where keys lie below
    // it, else the one key it names. False where `visit` stopped the walk; throws
    // FileException where the listing failed.
    bool List(const std::string& address, const std::function<bool(const std::string&)>& visit) const override;
    static constexpr unsigned kListPageKeys = 1000;

private:
    HttpOptions options_;
    std::unique_ptr<S3Access> s3_;
};

}  // namespace kelvara::platform
