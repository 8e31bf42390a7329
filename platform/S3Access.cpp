/*
 * Finds who signs S3 requests and where, from environment variables and then the shared
 * credentials and config files; builds object and listing URLs with S3's percent-encoding; and
 * makes libcurl sign a request with Signature Version 4 after putting its query in canonical
 * order. S3ListParser reads a ListObjectsV2 page through expat as it streams in, handing each key
 * to a callback and keeping the truncation flag, continuation token and any error Code.
 * S3ErrorCode runs the same parser over a whole error body, and S3RefusalText turns that code and
 * the HTTP status into a message.
 */
#include "platform/S3Access.h"

#include <algorithm>
#include <fstream>
#include <vector>

#include <expat.h>

#include "platform/AsciiCase.h"

namespace kelvara::platform {

namespace {

// Longer than any key (1,024 bytes), token or code S3 sends.
constexpr std::size_t kMaxElementText = 8 * 1024;

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = AsciiToLower(c);
    return lower;
}

// Drops a trailing '\r' too, so a file with CRLF line ends reads the same as one with LF.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

// One section of an INI-style AWS file: its keys in lower case; nullopt where the file or the
// section is absent.
std::optional<std::map<std::string, std::string>> ReadSection(const std::string& path, const std::string& section) {
    std::ifstream file(path);
    if (!file) return std::nullopt;
    // Stays nullopt until a matching header is seen, so an empty section still counts as present.
    std::optional<std::map<std::string, std::string>> values;
    bool inside = false;
    for (std::string line; std::getline(file, line);) {
        const std::string_view text = Trim(line);
        if (text.empty() || text.front() == '#' || text.front() == ';') continue;
        if (text.front() == '[') {
            const std::size_t close = text.find(']');
            // The name is compared exactly after trimming: "[ default ]" matches "default",
            // "[Default]" does not; a header without ']' ends the current section without starting
            // one.
            inside = close != std::string_view::npos && Trim(text.substr(1, close - 1)) == section;
            // A section written twice fills one map, and a repeated key keeps its later value.
            if (inside && !values) values.emplace();
            continue;
        }
        const std::size_t equals = text.find('=');
        // Only the first '=' splits, so a value may itself hold '='.
        if (!inside || equals == std::string_view::npos) continue;
        (*values)[Lower(Trim(text.substr(0, equals)))] = std::string(Trim(text.substr(equals + 1)));
    }
    return values;
}

std::string Get(const std::map<std::string, std::string>& values, const char* key) {
    const auto found = values.find(key);
    return found == values.end() ? std::string() : found->second;
}

// S3's own encoding: every byte but the unreserved ones as %XX; '/' kept where it separates.
std::string Encode(std::string_view text, bool keepSlash) {
    // The high and low four bits of each byte index this table, so a space gives "%20": with
    // keepSlash "a b/c" becomes "a%20b/c", without it "a/b" becomes "a%2Fb".
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') || c == '-' ||
            c == '.' || c == '_' || c == '~' || (keepSlash && c == '/')) {
            encoded += c;
        } else {
            encoded += '%';
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 15];
        }
    }
    return encoded;
}

// The base for a bucket: path-style under an endpoint, or where a bucket name would not make a
// valid host name; AWS's virtual-hosted style otherwise.
std::string BucketUrl(const S3Settings& settings, const std::string& bucket) {
    if (!settings.endpoint.empty()) {
        std::string base = settings.endpoint;
        while (!base.empty() && base.back() == '/') base.pop_back();
        return base + "/" + Encode(bucket, false);
    }
    if (bucket.find('.') != std::string::npos) {
        return "https://s3." + settings.region + ".amazonaws.com/" + Encode(bucket, false);
    }
    return "https://" + bucket + ".s3." + settings.region + ".amazonaws.com";
}

}  // namespace

std::optional<S3Location> ParseS3Address(std::string_view address) {
    if (!StartsWithIgnoringCase(address, "s3://")) return std::nullopt;
    address.remove_prefix(5);
    const std::size_t slash = address.find('/');
    S3Location location;
    location.bucket = std::string(address.substr(0, slash));
    if (slash != std::string_view::npos) location.key = std::string(address.substr(slash + 1));
    // Bucket names are lower-case letters, digits, dots and hyphens.
    if (location.bucket.empty()) return std::nullopt;
    for (const char c : location.bucket) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_')) return std::nullopt;
    }
    return location;
}

// In each list below the first non-empty value wins; nothing here fails, and an unusable result
// shows only as an empty key pair or a non-empty problem.
S3Settings FindS3Settings(const Environment& environment) {
    const auto variable = [&](const char* name) {
        const char* value = environment(name);
        return value != nullptr ? std::string(value) : std::string();
    };
    S3Settings settings;
    const std::string home = variable("HOME");
    std::string credentialsFile = variable("AWS_SHARED_CREDENTIALS_FILE");
    if (credentialsFile.empty() && !home.empty()) credentialsFile = home + "/.aws/credentials";
    std::string configFile = variable("AWS_CONFIG_FILE");
    if (configFile.empty() && !home.empty()) configFile = home + "/.aws/config";
    const std::string named = variable("AWS_PROFILE");
    const std::string profile = named.empty() ? "default" : named;

    const auto fromCredentials = ReadSection(credentialsFile, profile);
    // AWS_PROFILE=work reads "[work]" from the credentials file and "[profile work]" from the
    // config file.
    auto fromConfig = ReadSection(configFile, profile == "default" ? profile : "profile " + profile);
    // A missing default profile is no problem; only a named profile found in neither file is.
    if (!named.empty() && !fromCredentials && !fromConfig) {
        settings.problem = "the profile '" + named + "' (AWS_PROFILE) is in neither " + credentialsFile + " nor " + configFile;
    }
    const std::map<std::string, std::string> none;
    const auto& credentials = fromCredentials ? *fromCredentials : none;
    const auto& config = fromConfig ? *fromConfig : none;

    // Both variables must be set for the environment to win; a lone AWS_ACCESS_KEY_ID is ignored.
    if (!variable("AWS_ACCESS_KEY_ID").empty() && !variable("AWS_SECRET_ACCESS_KEY").empty()) {
        settings.accessKeyId = variable("AWS_ACCESS_KEY_ID");
        settings.secretAccessKey = variable("AWS_SECRET_ACCESS_KEY");
        settings.sessionToken = variable("AWS_SESSION_TOKEN");
    } else {
        // The id, secret and token come together from one file, credentials before config, so a
        // pair is never mixed across files; if neither has both, all stay empty.
        for (const auto* values : {&credentials, &config}) {
            if (Get(*values, "aws_access_key_id").empty() || Get(*values, "aws_secret_access_key").empty()) continue;
            settings.accessKeyId = Get(*values, "aws_access_key_id");
            settings.secretAccessKey = Get(*values, "aws_secret_access_key");
            settings.sessionToken = Get(*values, "aws_session_token");
            break;
        }
    }
    // With nothing found, the struct's default region stays.
    for (const std::string& region : {variable("AWS_REGION"), variable("AWS_DEFAULT_REGION"), Get(config, "region")}) {
        if (!region.empty()) {
            settings.region = region;
            break;
        }
    }
    for (const std::string& endpoint :
         {variable("AWS_ENDPOINT_URL_S3"), variable("AWS_ENDPOINT_URL"), Get(config, "endpoint_url")}) {
        if (!endpoint.empty()) {
            settings.endpoint = endpoint;
            break;
        }
    }
    return settings;
}

std::string S3ObjectUrl(const S3Settings& settings, const S3Location& location) {
    return BucketUrl(settings, location.bucket) + "/" + Encode(location.key, true);
}

std::string S3ListUrl(const S3Settings& settings, const std::string& bucket, const std::string& prefix,
                      const std::string& continuationToken, unsigned maxKeys) {
    // In the order the signature's canonical query sorts them, so the URL is already canonical.
    std::string url = BucketUrl(settings, bucket) + "/?";
    // Prefix "video/", no token and maxKeys 1000 give
    // ".../?list-type=2&max-keys=1000&prefix=video%2F".
    if (!continuationToken.empty()) url += "continuation-token=" + Encode(continuationToken, false) + "&";
    url += "list-type=2&max-keys=" + std::to_string(maxKeys) + "&prefix=" + Encode(prefix, false);
    return url;
}

// "ABCDEFGH" shows as "ABCD****"; an id of four characters or fewer shows whole.
std::string MaskAccessKeyId(std::string_view id) {
    std::string shown(id.substr(0, 4));
    shown.append(id.size() > 4 ? id.size() - 4 : 0, '*');
    return shown;
}

std::string S3ErrorCode(std::string_view body) {
    // Keys are discarded; only a Code child of the root is kept. A parse failure is not reported:
    // whatever Code was read before it is returned, often nothing.
    S3ListParser parser([](std::string) {});
    parser.Feed(body.data(), body.size(), true);
    return parser.errorCode;
}

std::string S3RefusalText(long status, const std::string& code, std::string_view accessKeyId) {
    const std::string key = accessKeyId.empty() ? std::string() : " " + MaskAccessKeyId(accessKeyId);
    std::string text;
    // The code is checked before the status: 404 with "NoSuchBucket" gives "no such bucket
    // (NoSuchBucket, HTTP 404)", and 503 with no code gives "the store failed (HTTP 503)".
    if (code == "NoSuchKey") {
        text = "no such object";
    } else if (code == "NoSuchBucket") {
        text = "no such bucket";
    } else if (code == "InvalidAccessKeyId") {
        text = "the store does not know the access key id" + key;
    } else if (code == "SignatureDoesNotMatch") {
        text = "the signature does not match: check the secret access key of" + (key.empty() ? " the key id" : key);
    } else if (code == "AccessDenied") {
        text = "access denied";
    } else if (code == "ExpiredToken" || code == "InvalidToken") {
        text = "the session token is not valid";
    } else if (status == 404) {
        text = "no such object";
    } else if (status == 403) {
        text = "the store refuses access";
    } else {
        text = status >= 500 ? "the store failed" : "the store refused the request";
    }
    text += " (";
    if (!code.empty()) text += code + ", ";
    return text + "HTTP " + std::to_string(status) + ")";
}

bool ApplySigV4(CURL* curl, const SigV4Signer& signer, const std::string& url, curl_slist*& headers) {
    std::string sorted = url;
    const std::size_t query = url.find('?');
    if (query != std::string::npos) {
        std::vector<std::string> parameters;
        // "?b=1&a=2" splits into "b=1" and "a=2" and goes back as "?a=2&b=1".
        for (std::size_t at = query + 1; at <= url.size();) {
            std::size_t end = url.find('&', at);
            if (end == std::string::npos) end = url.size();
            parameters.push_back(url.substr(at, end - at));
            at = end + 1;
        }
        // By name, then value: "a=2" before "a-b=1" would be wrong compared whole.
        std::sort(parameters.begin(), parameters.end(), [](const std::string& a, const std::string& b) {
            const std::string_view nameA = std::string_view(a).substr(0, a.find('='));
            const std::string_view nameB = std::string_view(b).substr(0, b.find('='));
            return nameA != nameB ? nameA < nameB : a < b;
        });
        sorted.resize(query + 1);
        for (std::size_t i = 0; i < parameters.size(); ++i) sorted += (i > 0 ? "&" : "") + parameters[i];
    }
    // Headers are appended to whatever `headers` already holds; on allocation failure the throw
    // leaves it as the list built so far, still the caller's to free.
    const auto add = [&](const std::string& header) {
        curl_slist* grown = curl_slist_append(headers, header.c_str());
        if (grown == nullptr) throw std::bad_alloc();
        headers = grown;
    };
    // S3 refuses a signed request without it; the body of a GET is empty, so none is hashed.
    if (signer.service == "s3") add("x-amz-content-sha256: UNSIGNED-PAYLOAD");
    if (!signer.sessionToken.empty()) add("x-amz-security-token: " + signer.sessionToken);
    if (!signer.date.empty()) add("X-Amz-Date: " + signer.date);
    const std::string provider = "aws:amz:" + signer.region + ":" + signer.service;
    // The first refused option stops the rest. libcurl copies string options, but uses the header
    // list as given, so `headers` must outlive the transfer.
    return curl_easy_setopt(curl, CURLOPT_URL, sorted.c_str()) == CURLE_OK &&
           curl_easy_setopt(curl, CURLOPT_AWS_SIGV4, provider.c_str()) == CURLE_OK &&
           curl_easy_setopt(curl, CURLOPT_USERNAME, signer.accessKeyId.c_str()) == CURLE_OK &&
           curl_easy_setopt(curl, CURLOPT_PASSWORD, signer.secretAccessKey.c_str()) == CURLE_OK &&
           curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers) == CURLE_OK;
}

// Expat gets this object as user data so the static handlers can reach it, which is also why
// copying is deleted.
S3ListParser::S3ListParser(std::function<void(std::string key)> onKey)
    : parser_(XML_ParserCreate(nullptr)), onKey_(std::move(onKey)) {
    if (parser_ == nullptr) throw std::bad_alloc();
    auto* parser = static_cast<XML_Parser>(parser_);
    XML_SetUserData(parser, this);
    XML_SetElementHandler(parser, &S3ListParser::OnStart, &S3ListParser::OnEnd);
    XML_SetCharacterDataHandler(parser, &S3ListParser::OnText);
}

S3ListParser::~S3ListParser() { XML_ParserFree(static_cast<XML_Parser>(parser_)); }

bool S3ListParser::Feed(const char* data, std::size_t length, bool last) {
    if (!problem_.empty()) return false;
    auto* parser = static_cast<XML_Parser>(parser_);
    while (length > 0 || last) {
        // XML_Parse takes an int length, so input goes in pieces of at most 1 MiB: 3 MiB with
        // `last` goes as three pieces, only the third final. Zero bytes with `last` still make one
        // final call.
        const int piece = static_cast<int>(std::min<std::size_t>(length, 1 << 20));
        const bool end = last && static_cast<std::size_t>(piece) == length;
        if (XML_Parse(parser, data, piece, end ? 1 : 0) != XML_STATUS_OK) {
            // A handler that stopped the parser has already stored its own reason, which is kept.
            if (problem_.empty()) problem_ = std::string("the listing is not valid XML: ") + XML_ErrorString(XML_GetErrorCode(parser));
            return false;
        }
        data += piece;
        length -= static_cast<std::size_t>(piece);
        if (end) break;
    }
    return problem_.empty();
}

void S3ListParser::OnStart(void* self, const char* name, const char**) {
    auto& parser = *static_cast<S3ListParser*>(self);
    // The root is depth 1, so ListBucketResult/Contents/Key is read at depth 3 and Error/Code at
    // depth 2.
    ++parser.depth_;
    const std::string_view element(name);
    if (parser.depth_ == 2) parser.parent_ = element;
    // Every start element resets collecting_, so text is gathered only for a wanted element with
    // no child element.
    parser.collecting_ = (parser.depth_ == 2 && (element == "IsTruncated" || element == "NextContinuationToken" ||
                                                  element == "Code")) ||
                         (parser.depth_ == 3 && parser.parent_ == "Contents" && element == "Key");
    if (parser.collecting_) {
        parser.element_ = element;
        parser.text_.clear();
    }
}

void S3ListParser::OnEnd(void* self, const char*) {
    auto& parser = *static_cast<S3ListParser*>(self);
    if (parser.collecting_) {
        parser.collecting_ = false;
        if (parser.element_ == "Key") {
            ++parser.keys;
            try {
                parser.onKey_(std::move(parser.text_));
            } catch (...) {  // never through expat's frames
                // Any exception is reported as out of memory, and the parser stops for good, so
                // Feed returns false.
                parser.problem_ = "out of memory";
                XML_StopParser(static_cast<XML_Parser>(parser.parser_), XML_FALSE);
            }
        } else if (parser.element_ == "IsTruncated") {
            // Only the exact text "true" counts; "True" reads as false.
            parser.truncated = parser.text_ == "true";
        } else if (parser.element_ == "NextContinuationToken") {
            parser.nextToken = std::move(parser.text_);
        } else if (parser.element_ == "Code") {
            parser.errorCode = std::move(parser.text_);
        }
        parser.text_.clear();
    }
    --parser.depth_;
}

void S3ListParser::OnText(void* self, const char* text, int length) {
    auto& parser = *static_cast<S3ListParser*>(self);
    if (!parser.collecting_) return;
    // Expat may split one element's text over several calls, so the limit is on the total: two
    // 5,000-byte pieces of one key stop the parse.
    if (parser.text_.size() + static_cast<std::size_t>(length) > kMaxElementText) {
        parser.problem_ = "the listing has an element longer than " + std::to_string(kMaxElementText) + " bytes";
        XML_StopParser(static_cast<XML_Parser>(parser.parser_), XML_FALSE);
        return;
    }
    parser.text_.append(text, static_cast<std::size_t>(length));
}

}  // namespace kelvara::platform
