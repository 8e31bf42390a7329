#include "platform/HttpSource.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <future>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include <curl/curl.h>

#include "platform/AsciiCase.h"
#include "platform/S3Access.h"
#include "platform/WebAddress.h"

namespace kelvara::platform {

namespace {

using Clock = std::chrono::steady_clock;

// Past the header list a walk reads a chunk header or two; a small request serves it.
constexpr std::uint64_t kFarRequestBytes = 4 * 1024;
constexpr std::uint64_t kMaxRequestBytes = std::uint64_t{1} << 20;

struct CurlCleanup {
    void operator()(CURL* handle) const noexcept { curl_easy_cleanup(handle); }
};
using CurlHandle = std::unique_ptr<CURL, CurlCleanup>;

HttpTestSeams testSeams;

// One idle handle per thread: the next file of the thread reuses its open connections.
thread_local CurlHandle idleHandle;

CurlHandle TakeHandle() {
    if (idleHandle) {
        CurlHandle handle = std::move(idleHandle);
        curl_easy_reset(handle.get());
        return handle;
    }
    return CurlHandle(curl_easy_init());
}

void ReturnHandle(CurlHandle handle) {
    if (handle && !idleHandle) idleHandle = std::move(handle);
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}


std::optional<std::uint64_t> ParseNumber(std::string_view text) {
    std::uint64_t value = 0;
    const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (problem != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// "bytes FIRST-LAST/TOTAL" or "bytes */TOTAL"; TOTAL may be "*".
struct ContentRange {
    std::optional<std::uint64_t> first;
    std::optional<std::uint64_t> total;
};

std::optional<ContentRange> ParseContentRange(std::string_view value) {
    if (!StartsWithIgnoringCase(value, "bytes ")) return std::nullopt;
    value = Trim(value.substr(6));
    const std::size_t slash = value.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    ContentRange range;
    const std::string_view span = value.substr(0, slash);
    const std::string_view total = value.substr(slash + 1);
    if (total != "*") {
        range.total = ParseNumber(total);
        if (!range.total) return std::nullopt;
    }
    if (span != "*") {
        const std::size_t dash = span.find('-');
        if (dash == std::string_view::npos) return std::nullopt;
        range.first = ParseNumber(span.substr(0, dash));
        const auto last = ParseNumber(span.substr(dash + 1));
        if (!range.first || !last || *last < *range.first) return std::nullopt;
    }
    return range;
}

std::string StatusText(long status) {
    std::string text;
    switch (status) {
        case 401: text = "the server wants a login"; break;
        case 403: text = "the server refuses access to it"; break;
        case 404: text = "the server has no such file"; break;
        case 410: text = "the file is gone from the server"; break;
        default: text = status >= 500 ? "the server failed" : "the server refused the request"; break;
    }
    return text + " (HTTP " + std::to_string(status) + ")";
}

std::string Seconds(std::chrono::milliseconds duration) {
    const auto count = duration.count();
    if (count % 1000 == 0) return std::to_string(count / 1000) + " s";
    return std::to_string(count) + " ms";
}

// Of an error body, what is kept to read S3's error code from.
constexpr std::size_t kMaxErrorBody = 16 * 1024;

// A file at a web address. Bytes fetched are kept, so a read is sent to the server only where
// it needs bytes that no earlier request brought.
class HttpSource final : public ByteSource {
public:
    // `signer`: an S3 object's, null for a plain web address; `shownName` the address as given.
    HttpSource(std::string address, const HttpOptions& options, const SigV4Signer* signer = nullptr,
               std::string shownName = {})
        : address_(std::move(address)),
          secure_(StartsWithIgnoringCase(address_, "https://")),
          shownName_(shownName.empty() ? MaskCredentials(address_) : std::move(shownName)),
          options_(options),
          deadline_(Clock::now() + options.totalTimeout),
          handle_(TakeHandle()),
          signer_(signer),
          s3_(signer != nullptr) {}

    ~HttpSource() override {
        ReturnHandle(std::move(handle_));
        curl_slist_free_all(headers_);
    }

    // The first request: the file's start, and with it its size and whether the server
    // answers at all.
    void Start() {
        if (!handle_) Fail("libcurl could not make a transfer handle");
        // libcurl reads "http:///a.avi" as the host "a.avi"; a browser would too, but a name
        // that was never written must not go to the resolver.
        if (HostOf(address_).empty()) Fail("the address names no host");
        CURLU* url = curl_url();
        if (url == nullptr) throw std::bad_alloc();
        const CURLUcode parsed = curl_url_set(url, CURLUPART_URL, address_.c_str(), 0);
        curl_url_cleanup(url);
        if (parsed == CURLUE_NO_HOST) Fail("the address names no host");
        if (parsed != CURLUE_OK) Fail(std::string("the address is not a valid URL (") + curl_url_strerror(parsed) + ")");
        Fetch(0, HttpSources::kFirstRequestBytes);
        if (!size_) Fail("the server did not give the file's size");
    }

    std::size_t ReadAt(std::uint64_t offset, std::span<std::byte> destination) override {
        if (size_ && offset < *size_ && destination.size() > *size_ - offset) {
            destination = destination.first(static_cast<std::size_t>(*size_ - offset));
        }
        std::size_t copied = 0;
        while (copied < destination.size()) {
            const std::uint64_t at = offset + copied;
            if (size_ && at >= *size_) break;
            const std::size_t got = CopyHeld(at, destination.subspan(copied));
            if (got > 0) {
                copied += got;
                continue;
            }
            Fetch(at, destination.size() - copied);
        }
        return copied;
    }

    std::uint64_t Size() override { return *size_; }

    void ExpectReadsBelow(std::uint64_t end) override { windowEnd_ = end; }

    void Close() override {
        spans_.clear();
        ReturnHandle(std::move(handle_));
    }

private:
    struct Span {
        std::uint64_t start;
        std::vector<std::byte> bytes;
    };

    // What one response said and brought.
    struct Transfer {
        HttpSource* source = nullptr;
        std::uint64_t want = 0;     // the first byte to keep
        std::uint64_t wantEnd = 0;  // one past the last
        long status = 0;
        std::optional<ContentRange> range;
        std::uint64_t bodyAt = 0;   // the file offset of the next body byte
        bool bodyStarted = false;
        bool cutOff = false;        // we ended the transfer: it had brought what was asked
        bool refused = false;       // we ended the transfer: the status is an error
        bool overBudget = false;    // we ended the transfer: it brought more than the file may cost
        Span kept;
        std::string errorBody;      // S3's, for its error code
    };

    [[noreturn]] void Fail(const std::string& reason) const {
        throw FileException(FileException::Cause::ReadError, reason, shownName_);
    }

    [[noreturn]] void FailForBudget(const std::string& reason) const {
        throw FileException(FileException::Cause::ReadError, reason, shownName_).MarkBudgetSpent();
    }

    std::size_t CopyHeld(std::uint64_t at, std::span<std::byte> destination) const {
        for (const Span& span : spans_) {
            if (at >= span.start && at < span.start + span.bytes.size()) {
                const std::size_t from = static_cast<std::size_t>(at - span.start);
                const std::size_t take = std::min(destination.size(), span.bytes.size() - from);
                std::memcpy(destination.data(), span.bytes.data() + from, take);
                return take;
            }
        }
        return 0;
    }

    // One past the last byte held in the run of bytes from `at`, or `at` when none is.
    std::uint64_t HeldEnd(std::uint64_t at) const {
        for (const Span& span : spans_) {
            if (at >= span.start && at < span.start + span.bytes.size()) return span.start + span.bytes.size();
        }
        return at;
    }

    // How much to ask for at `at` when `wanted` bytes are missing there: the header list in few
    // round trips, growing while the walk reads on where the last request ended, and only a
    // small block past it, where a walk reads a chunk header and moves on.
    std::uint64_t RequestLength(std::uint64_t at, std::uint64_t wanted) const {
        std::uint64_t length = kFarRequestBytes;
        if (at < windowEnd_) {
            length = HttpSources::kFirstRequestBytes;
            if (at == lastEnd_) length = std::max(length, std::min(lastLength_ * 2, kMaxRequestBytes));
            length = std::min(length, windowEnd_ - at);
        }
        length = std::max(length, wanted);
        if (size_ && at < *size_) length = std::min(length, *size_ - at);
        return length;
    }

    // `what`: what the walk needed that would pass the budget.
    [[noreturn]] void BudgetSpent(const std::string& what) const {
        FailForBudget("gave up after " + std::to_string(bytesFetched_) + " bytes: " + what +
                      ", more than one file may cost");
    }

    void Fetch(std::uint64_t at, std::uint64_t wanted) {
        if (size_) wanted = std::min(wanted, *size_ - std::min(*size_, at));
        std::uint64_t length = RequestLength(at, wanted);
        // A server that ignores Range sends the file from its start, every time.
        std::uint64_t from = rangesIgnored_ ? 0 : at;
        if (requests_ >= options_.maxRequests) {
            FailForBudget("gave up after " + std::to_string(requests_) +
                          " requests: the headers are spread too far apart to read them from a server");
        }
        const std::uint64_t left = options_.maxBytes - std::min(options_.maxBytes, bytesFetched_);
        if (at + wanted - from > left) {
            BudgetSpent("the walk needs bytes at offset " + std::to_string(at) +
                        (rangesIgnored_ ? ", and the server sends only whole files" : ""));
        }
        length = std::min(length, left - (at - from));
        const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now());
        if (remaining.count() <= 0) TimedOut(false);

        Transfer transfer;
        transfer.source = this;
        transfer.want = from;
        transfer.wantEnd = at + length;
        CURL* curl = handle_.get();
        char errorText[CURL_ERROR_SIZE] = {};
        const std::string range = std::to_string(at) + "-" + std::to_string(at + length - 1);
        // An https address stays on https: a redirect may not take it, and the login that goes
        // with it, to plain http.
        const char* protocols = secure_ ? "https" : "http,https";
        Set(CURLOPT_URL, "the address", address_.c_str());
        Set(CURLOPT_RANGE, "the range", range.c_str());
        Set(CURLOPT_PROTOCOLS_STR, "the protocols", protocols);
        Set(CURLOPT_REDIR_PROTOCOLS_STR, "the protocols of redirects", protocols);
        Set(CURLOPT_FOLLOWLOCATION, "following redirects", 1L);
        Set(CURLOPT_MAXREDIRS, "the number of redirects", options_.maxRedirects);
        Set(CURLOPT_SSL_VERIFYPEER, "the certificate check", 1L);
        Set(CURLOPT_SSL_VERIFYHOST, "the certificate's name check", 2L);
        if (!testSeams.trustedCertificates.empty()) {
            Set(CURLOPT_CAINFO, "the trusted certificates", testSeams.trustedCertificates.c_str());
        }
        Set(CURLOPT_CONNECTTIMEOUT_MS, "the connect timeout",
            static_cast<long>(std::min(options_.connectTimeout, remaining).count()));
        Set(CURLOPT_TIMEOUT_MS, "the timeout", static_cast<long>(remaining.count()));
        Set(CURLOPT_NOSIGNAL, "threads without signals", 1L);  // the resolver is threaded
        Set(CURLOPT_USERAGENT, "the user agent", "kelvara/" KELVARA_VERSION);
        Set(CURLOPT_ERRORBUFFER, "the error text", errorText);
        Set(CURLOPT_HEADERFUNCTION, "the header reader", &HttpSource::OnHeader);
        Set(CURLOPT_HEADERDATA, "the header reader", &transfer);
        // Without them libcurl would write the body to standard output, past the budget.
        Set(CURLOPT_WRITEFUNCTION, "the byte budget", &HttpSource::OnBody);
        Set(CURLOPT_WRITEDATA, "the byte budget", &transfer);
        if (signer_ != nullptr && !signer_->accessKeyId.empty()) {
            curl_slist_free_all(headers_);
            headers_ = nullptr;
            if (!ApplySigV4(curl, *signer_, address_, headers_)) Fail("libcurl refused the request's signature (CURLOPT_AWS_SIGV4)");
        }
        ++requests_;
        ++fetches_;
        const auto started = Clock::now();
        const CURLcode result = curl_easy_perform(curl);
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
        if (transfer.status == 0) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &transfer.status);

        if (transfer.overBudget) {
            BudgetSpent("for the bytes at offset " + std::to_string(at) + " the server sent more than was asked for");
        }
        if (result != CURLE_OK && !(result == CURLE_WRITE_ERROR && (transfer.cutOff || transfer.refused))) {
            Explain(result, errorText, Clock::now() - started);
        }
        if (transfer.status >= 300 && transfer.status != 416) {
            Fail(s3_ ? S3RefusalText(transfer.status, S3ErrorCode(transfer.errorBody), signer_->accessKeyId)
                     : StatusText(transfer.status));
        }
        Accept(transfer, at, length);
        if (HeldEnd(at) == at && (!size_ || at < *size_)) {
            Fail("the server sent no bytes at offset " + std::to_string(at));
        }
    }

    // Takes what a finished response gave: its bytes, and the file's size.
    void Accept(Transfer& transfer, std::uint64_t at, std::uint64_t length) {
        std::optional<std::uint64_t> total;
        if (transfer.status == 416) {
            // Nothing at `at`: the file ends before it (an empty file, at the first request).
            if (transfer.range && transfer.range->total) total = transfer.range->total;
            if (!total || *total > at) Fail("the server refused the range it was asked for (HTTP 416)");
        } else if (transfer.status == 206) {
            if (!transfer.range || !transfer.range->first) Fail("the server sent a part without saying which");
            total = transfer.range->total;
            // A part that ends before what was asked is the end of the file.
            if (!total && transfer.kept.start + transfer.kept.bytes.size() < at + length && !transfer.cutOff)
                total = transfer.kept.start + transfer.kept.bytes.size();
        } else if (transfer.status == 200) {
            rangesIgnored_ = true;
            curl_off_t contentLength = -1;
            curl_easy_getinfo(handle_.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &contentLength);
            if (contentLength >= 0) {
                total = static_cast<std::uint64_t>(contentLength);
            } else if (!transfer.cutOff) {
                total = transfer.bodyAt;  // the whole body arrived
            }
        } else {
            Fail("the server gave an unexpected answer (HTTP " + std::to_string(transfer.status) + ")");
        }
        if (total) {
            if (size_ && *size_ != *total) Fail("the file changed on the server while it was read");
            size_ = total;
            // Nothing past the end the server itself gave is kept.
            const std::uint64_t end = transfer.kept.start + transfer.kept.bytes.size();
            if (end > *total) transfer.kept.bytes.resize(static_cast<std::size_t>(*total - std::min(*total, transfer.kept.start)));
        }
        lastEnd_ = at + length;
        lastLength_ = length;
        if (!transfer.kept.bytes.empty()) {
            if (rangesIgnored_) spans_.clear();  // it holds everything from the start
            spans_.push_back(std::move(transfer.kept));
        }
    }

    // Every setting is checked: one that libcurl refuses (an older or differently built
    // libcurl) fails the file, rather than let the transfer run looser than asked.
    template <typename Value>
    void Set(CURLoption option, const char* setting, Value value) const {
        CURLcode result = curl_easy_setopt(handle_.get(), option, value);
        if (result == CURLE_OK && static_cast<int>(option) == testSeams.refusedOption) result = CURLE_UNKNOWN_OPTION;
        if (result == CURLE_OUT_OF_MEMORY) throw std::bad_alloc();
        if (result != CURLE_OK) Fail(std::string("libcurl refused ") + setting + " (" + curl_easy_strerror(result) + ")");
    }

    [[noreturn]] void TimedOut(bool connecting) const {
        if (connecting) {
            Fail("no connection to the server within " + Seconds(options_.connectTimeout) + " (--connect-timeout)");
        }
        Fail("the server did not send the file's headers within " + Seconds(options_.totalTimeout) + " (--timeout)");
    }

    [[noreturn]] void Explain(CURLcode result, const char* errorText, Clock::duration took) const {
        const std::string detail = errorText[0] != '\0' ? std::string(errorText) : curl_easy_strerror(result);
        switch (result) {
            case CURLE_COULDNT_RESOLVE_HOST:
                Fail("the server's name could not be resolved (" + detail + ")");
            case CURLE_COULDNT_RESOLVE_PROXY:
                Fail("the proxy's name could not be resolved (" + detail + ")");
            case CURLE_COULDNT_CONNECT:
                Fail("no connection to the server (" + detail + ")");
            case CURLE_OPERATION_TIMEDOUT: {
                curl_off_t connected = 0;
                curl_easy_getinfo(handle_.get(), CURLINFO_CONNECT_TIME_T, &connected);
                TimedOut(connected == 0 && took < options_.totalTimeout);
            }
            case CURLE_PEER_FAILED_VERIFICATION:
                Fail("the server's TLS certificate could not be verified (" + detail + ")");
            case CURLE_SSL_CONNECT_ERROR:
            case CURLE_SSL_CERTPROBLEM:
            case CURLE_SSL_CIPHER:
            case CURLE_SSL_CACERT_BADFILE:
            case CURLE_SSL_ISSUER_ERROR:
            case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
            case CURLE_SSL_INVALIDCERTSTATUS:
            case CURLE_SSL_CRL_BADFILE:
            case CURLE_SSL_ENGINE_INITFAILED:
                Fail("the TLS connection failed (" + detail + ")");
            case CURLE_TOO_MANY_REDIRECTS:
                Fail("more than " + std::to_string(options_.maxRedirects) + " redirects");
            case CURLE_UNSUPPORTED_PROTOCOL:
                if (detail.find("HTTP/0.9") != std::string::npos) Fail("the server's answer is not HTTP");
                Fail(std::string("redirected to an address that is not ") + (secure_ ? "https" : "http or https") +
                     " (" + detail + ")");
            case CURLE_URL_MALFORMAT:
                Fail("the address is not a valid URL (" + detail + ")");
            case CURLE_OUT_OF_MEMORY:
                throw std::bad_alloc();
            default:
                Fail("the transfer failed (" + detail + ")");
        }
    }

    static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* context) {
        auto& transfer = *static_cast<Transfer*>(context);
        const std::string_view line(data, size * count);
        if (StartsWithIgnoringCase(line, "HTTP/")) {
            // Each response of a redirect chain starts afresh.
            transfer.range.reset();
            transfer.status = 0;
            transfer.bodyStarted = false;
        } else if (StartsWithIgnoringCase(line, "content-range:")) {
            transfer.range = ParseContentRange(Trim(line.substr(14)));
        }
        return size * count;
    }

    // Keeps the body bytes that fall in [want, wantEnd); ends the transfer once they are all
    // here, so a server that sends the whole file is cut off. Every byte that arrives counts
    // against the budget, whatever the status line or Content-Range promised: a server may send
    // a whole file after a part, or a part that starts long before the offset asked for.
    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* context) {
        auto& transfer = *static_cast<Transfer*>(context);
        HttpSource& source = *transfer.source;
        const std::size_t length = size * count;
        if (!transfer.bodyStarted) {
            transfer.bodyStarted = true;
            curl_easy_getinfo(source.handle_.get(), CURLINFO_RESPONSE_CODE, &transfer.status);
            if (transfer.status >= 300 && transfer.status < 400) {
                transfer.bodyStarted = false;
                // A redirect's own page; libcurl goes on to the next address.
                return source.Spend(transfer, length, length) ? length : 0;
            }
            if (transfer.status != 200 && transfer.status != 206) {
                transfer.refused = true;
            } else {
                transfer.bodyAt = transfer.status == 206 && transfer.range && transfer.range->first ? *transfer.range->first : 0;
                transfer.kept.start = std::max(transfer.bodyAt, transfer.want);
            }
        }
        if (transfer.refused) {
            // S3 says in the body which part it refused; a plain server's page says nothing.
            source.bytesFetched_ += length;
            if (!source.s3_ || transfer.errorBody.size() + length > kMaxErrorBody) return 0;
            transfer.errorBody.append(data, length);
            return length;
        }
        const std::uint64_t begin = transfer.bodyAt;
        const std::uint64_t end = begin + length;
        // Bytes past the end of what was asked for end the transfer below; those before it count.
        const std::uint64_t needed = end <= transfer.wantEnd ? length : transfer.wantEnd - std::min(begin, transfer.wantEnd);
        if (!source.Spend(transfer, length, needed)) return 0;
        transfer.bodyAt = end;
        const std::uint64_t keepFrom = std::max(begin, transfer.want);
        const std::uint64_t keepTo = std::min(end, transfer.wantEnd);
        if (keepFrom < keepTo) {
            if (keepFrom != transfer.kept.start + transfer.kept.bytes.size()) {
                transfer.refused = true;  // a gap: the server's ranges do not add up
                return 0;
            }
            const auto* bytes = reinterpret_cast<const std::byte*>(data);
            transfer.kept.bytes.insert(transfer.kept.bytes.end(), bytes + (keepFrom - begin), bytes + (keepTo - begin));
        }
        if (end >= transfer.wantEnd) {
            transfer.cutOff = end > transfer.wantEnd || transfer.status == 200;
            if (transfer.cutOff) return 0;
        }
        return length;
    }

    // Counts `length` bytes that arrived, `needed` of them towards the budget; false, with the
    // transfer marked, where they would take the file past it.
    bool Spend(Transfer& transfer, std::size_t length, std::uint64_t needed) {
        const bool within = needed <= options_.maxBytes - std::min(options_.maxBytes, bytesFetched_);
        bytesFetched_ += length;
        if (!within) transfer.overBudget = true;
        return within;
    }

    std::string address_;
    bool secure_;
    std::string shownName_;
    HttpOptions options_;
    Clock::time_point deadline_;
    CurlHandle handle_;
    const SigV4Signer* signer_;
    bool s3_;
    curl_slist* headers_ = nullptr;
    std::vector<Span> spans_;
    std::optional<std::uint64_t> size_;
    bool rangesIgnored_ = false;
    std::uint64_t requests_ = 0;
    std::uint64_t windowEnd_ = 0;
    std::uint64_t lastEnd_ = 0;
    std::uint64_t lastLength_ = 0;
};

}  // namespace

void SetHttpTestSeams(HttpTestSeams seams) { testSeams = std::move(seams); }

struct S3Access {
    S3Settings settings;
    SigV4Signer signer;
};

HttpSources::HttpSources(HttpOptions options) : options_(options), s3_(std::make_unique<S3Access>()) {
    static std::once_flag initialised;
    std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    s3_->settings = FindS3Settings([](const char* name) { return std::getenv(name); });
    s3_->signer = {s3_->settings.accessKeyId, s3_->settings.secretAccessKey, s3_->settings.sessionToken,
                   s3_->settings.region, "s3", testSeams.signingDate};
}

HttpSources::~HttpSources() = default;

bool HttpSources::Handles(const std::string& name) const { return IsWebAddress(name); }

std::unique_ptr<ByteSource> HttpSources::Open(const std::string& name, FileException& error) const {
    std::unique_ptr<HttpSource> source;
    try {
        if (IsS3Address(name)) {
            const auto location = ParseS3Address(name);
            if (!location) throw FileException(FileException::Cause::OpenFailed, "not an s3://BUCKET/KEY address", name);
            if (location->key.empty() || location->key.back() == '/') {
                throw FileException(FileException::Cause::OpenFailed, "a prefix, not an object (-r lists it)", name);
            }
            if (!s3_->settings.problem.empty()) {
                throw FileException(FileException::Cause::OpenFailed, s3_->settings.problem, name);
            }
            source = std::make_unique<HttpSource>(S3ObjectUrl(s3_->settings, *location), options_, &s3_->signer, name);
        } else {
            source = std::make_unique<HttpSource>(name, options_);
        }
        source->Start();
    } catch (const FileException& failure) {
        error = FileException(FileException::Cause::OpenFailed, failure.reason(), failure.fileName());
        if (failure.budgetSpent()) error.MarkBudgetSpent();
        return nullptr;
    }
    return source;
}

namespace {

// One page of a listing: its keys, each handed on as the parser meets it.
struct ListPage {
    S3ListParser parser;
    std::uint64_t bytes = 0;
    bool tooLong = false;
    std::vector<std::string> keys;

    ListPage() : parser([this](std::string key) { keys.push_back(std::move(key)); }) {}

    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* context) {
        auto& page = *static_cast<ListPage*>(context);
        const std::size_t length = size * count;
        page.bytes += length;
        // A page of 1,000 keys is well under a megabyte; a server that sends more is not S3.
        if (page.bytes > (std::uint64_t{64} << 20) || page.keys.size() > HttpSources::kListPageKeys) {
            page.tooLong = true;
            return 0;
        }
        page.parser.Feed(data, length, false);  // a problem is read once the page is in
        return length;
    }
};

}  // namespace

bool HttpSources::List(const std::string& address, const std::function<bool(const std::string&)>& visit) const {
    const auto fail = [&](const std::string& reason) {
        throw FileException(FileException::Cause::ReadError, "cannot list the objects: " + reason, address);
    };
    const auto location = ParseS3Address(address);
    if (!location) fail("not an s3://BUCKET/PREFIX address");
    if (!s3_->settings.problem.empty()) fail(s3_->settings.problem);
    const bool oneKeyOrFolder = !location->key.empty() && location->key.back() != '/';
    const std::string prefix = oneKeyOrFolder ? location->key + "/" : location->key;
    const std::string base = "s3://" + location->bucket + "/";

    // One handle for every page: pages are fetched one after another, each on a thread of its own.
    CurlHandle handle(curl_easy_init());
    if (!handle) fail("libcurl could not make a transfer handle");
    struct Fetched {
        std::vector<std::string> keys;
        std::string nextToken;
    };
    const auto fetch = [&](const std::string& token) {
        ListPage page;
        curl_slist* headers = nullptr;
        const std::string url = S3ListUrl(s3_->settings, location->bucket, prefix, token, kListPageKeys);
        CURL* curl = handle.get();
        curl_easy_reset(curl);
        char errorText[CURL_ERROR_SIZE] = {};
        const char* protocols = StartsWithIgnoringCase(url, "https://") ? "https" : "http,https";
        bool set = curl_easy_setopt(curl, CURLOPT_URL, url.c_str()) == CURLE_OK &&
                   curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, protocols) == CURLE_OK &&
                   curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options_.connectTimeout.count())) == CURLE_OK &&
                   curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(options_.totalTimeout.count())) == CURLE_OK &&
                   curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
                   curl_easy_setopt(curl, CURLOPT_USERAGENT, "kelvara/" KELVARA_VERSION) == CURLE_OK &&
                   curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText) == CURLE_OK &&
                   curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &ListPage::OnBody) == CURLE_OK &&
                   curl_easy_setopt(curl, CURLOPT_WRITEDATA, &page) == CURLE_OK;
        if (set && !testSeams.trustedCertificates.empty()) {
            set = curl_easy_setopt(curl, CURLOPT_CAINFO, testSeams.trustedCertificates.c_str()) == CURLE_OK;
        }
        if (set && s3_->settings.Signs()) set = ApplySigV4(curl, s3_->signer, url, headers);
        const CURLcode result = set ? curl_easy_perform(curl) : CURLE_FAILED_INIT;
        curl_slist_free_all(headers);
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        if (page.tooLong) fail("the server sent a page longer than any S3 listing");
        if (!set) fail("libcurl refused an option");
        if (result != CURLE_OK) {
            fail(std::string("the transfer failed (") + (errorText[0] != '\0' ? errorText : curl_easy_strerror(result)) + ")");
        }
        page.parser.Feed(nullptr, 0, true);
        if (status != 200) fail(S3RefusalText(status, page.parser.errorCode, s3_->settings.accessKeyId));
        if (!page.parser.Problem().empty()) fail(page.parser.Problem());
        Fetched fetched{std::move(page.keys), {}};
        if (page.parser.truncated) {
            fetched.nextToken = page.parser.nextToken;
            if (fetched.nextToken.empty()) fail("a page says more follow, and not where");
        }
        return fetched;
    };
    // The next page is on its way while this one's objects are inspected: at most two are held.
    std::future<Fetched> next = std::async(std::launch::async, fetch, std::string());
    std::uint64_t listed = 0;
    for (;;) {
        Fetched page = next.get();
        if (!page.nextToken.empty()) next = std::async(std::launch::async, fetch, page.nextToken);
        listed += page.keys.size();
        for (const std::string& key : page.keys) {
            if (key.size() >= 4 && StartsWithIgnoringCase(std::string_view(key).substr(key.size() - 4), ".avi")) {
                if (!visit(base + key)) return false;  // the page on its way is waited for, then dropped
            }
        }
        if (page.nextToken.empty()) break;
    }
    if (oneKeyOrFolder && listed == 0) return visit(address);
    return true;
}

}  // namespace kelvara::platform
