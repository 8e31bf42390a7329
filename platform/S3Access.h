#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <curl/curl.h>

namespace kelvara::platform {

// An s3://BUCKET/KEY address, split. The key is as S3 names it: raw, not percent-encoded.
struct S3Location {
    std::string bucket;
    std::string key;
};
std::optional<S3Location> ParseS3Address(std::string_view address);

// Who signs, where, and for which region: found as the AWS command line finds them.
struct S3Settings {
    std::string accessKeyId;
    std::string secretAccessKey;
    std::string sessionToken;
    std::string region = "us-east-1";
    std::string endpoint;  // empty: AWS itself; else path-style below it (MinIO, Ceph, tests)
    std::string problem;   // non-empty: the settings are unusable, and why (a named profile is missing)

    bool Signs() const { return !accessKeyId.empty() && !secretAccessKey.empty(); }
};

// The environment as a lookup; null for a variable that is not set.
using Environment = std::function<const char*(const char* name)>;

// AWS_ACCESS_KEY_ID, AWS_SECRET_ACCESS_KEY and AWS_SESSION_TOKEN; else the profile
// (AWS_PROFILE, or "default") in the shared credentials file, then in the config file; the
// region from AWS_REGION, AWS_DEFAULT_REGION or the profile; the endpoint from
// AWS_ENDPOINT_URL_S3, AWS_ENDPOINT_URL or the profile's endpoint_url. Neither key: unsigned.
S3Settings FindS3Settings(const Environment& environment);

// The https (or the endpoint's) URL of an object, and of one page of a bucket's listing.
std::string S3ObjectUrl(const S3Settings& settings, const S3Location& location);
std::string S3ListUrl(const S3Settings& settings, const std::string& bucket, const std::string& prefix,
                      const std::string& continuationToken, unsigned maxKeys);

// An access key id as it may be shown: its first four characters, the rest starred.
std::string MaskAccessKeyId(std::string_view id);

// The Code of an S3 error body (<Error><Code>NoSuchKey</Code>...), or empty.
std::string S3ErrorCode(std::string_view body);

// Why S3 refused a request, from its status and the error body's code, for a message; the
// access key id that signed it, masked, where the refusal is about the key.
std::string S3RefusalText(long status, const std::string& code, std::string_view accessKeyId = {});

// What signs a request with AWS Signature Version 4.
struct SigV4Signer {
    std::string accessKeyId;
    std::string secretAccessKey;
    std::string sessionToken;  // sent, and signed, as x-amz-security-token where set
    std::string region;
    std::string service = "s3";
    std::string date;  // YYYYMMDDTHHMMSSZ; empty: now
};

// Makes libcurl sign the next request of `curl`, to `url` (CURLOPT_AWS_SIGV4; no extra round
// trip), with x-amz-content-sha256 for S3. The URL's query goes out sorted by name, the order the
// signature's canonical form has: libcurl 7.88 signs it in the order written. The headers go
// into `headers`, which the caller frees after the transfer. False where libcurl refused an option.
bool ApplySigV4(CURL* curl, const SigV4Signer& signer, const std::string& url, curl_slist*& headers);

// Parses one ListObjectsV2 page as it arrives, without holding it whole: each key is handed
// on as soon as its element ends; an error body's code is kept.
class S3ListParser {
public:
    explicit S3ListParser(std::function<void(std::string key)> onKey);
    ~S3ListParser();
    S3ListParser(const S3ListParser&) = delete;
    S3ListParser& operator=(const S3ListParser&) = delete;

    // False once the text is not well-formed XML or an element's text is too long.
    bool Feed(const char* data, std::size_t length, bool last);
    const std::string& Problem() const { return problem_; }

    bool truncated = false;
    std::string nextToken;
    std::string errorCode;
    std::uint64_t keys = 0;

private:
    static void OnStart(void* self, const char* name, const char** attributes);
    static void OnEnd(void* self, const char* name);
    static void OnText(void* self, const char* text, int length);

    void* parser_;
    std::function<void(std::string)> onKey_;
    int depth_ = 0;
    std::string element_;  // the element whose text is kept, at depth 2 or 3
    std::string parent_;   // the depth-2 element (Contents, Error's children)
    std::string text_;
    bool collecting_ = false;
    std::string problem_;
};

}  // namespace kelvara::platform
