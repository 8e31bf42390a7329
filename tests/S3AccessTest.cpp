// S3 addresses, signing and listings below the command line: our signed requests against
// AWS's published Signature Version 4 test vectors, where credentials and region come from,
// and the listing parser over pages as a server streams them.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <curl/curl.h>
#include <gtest/gtest.h>

#include "platform/S3Access.h"
#include "tests/WebServers.h"

namespace kelvara::platform {
namespace {

using testing::ScratchDir;
using testing::ScriptedServer;

// The "get-vanilla" family of AWS's Signature Version 4 test suite: its request, and the
// Authorization header that the suite publishes for it.
struct Vector {
    const char* name;
    const char* target;  // path and query as sent
    const char* signature;
};
constexpr Vector kVectors[] = {
    {"get-vanilla", "/", "5fa00fa31553b73ebf1942676e86291e8372ff2a2260956d9b8aae1d763fbf31"},
    {"get-vanilla-query", "/", "5fa00fa31553b73ebf1942676e86291e8372ff2a2260956d9b8aae1d763fbf31"},
    {"get-vanilla-empty-query-key", "/?Param1=value1", "a67d582fa61cc504c4bae71f336f98b97f1ea3c7a6bfe1b6e45aec72011b9aeb"},
    {"get-vanilla-query-order-key-case", "/?Param2=value2&Param1=value1",
     "b97d918cfa904a5beff61c982a1b6f458b799221646efd99d3219ec94cdf2500"},
    {"get-vanilla-query-unreserved",
     "/?-._~0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz="
     "-._~0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz",
     "9c3e54bfcdf0b19771a7f523ee5669cdf59bc7cc0884027167c21bb143a40197"},
    {"get-vanilla-utf8-query", "/?%E1%88%B4=bar", "2cdec8eed098649ff3a119c94853b13c643bcf08f8b0a1d91e12c9027818dd04"},
};

std::string HeaderOf(const std::string& request, const std::string& name) {
    const std::size_t at = request.find("\r\n" + name + ": ");
    if (at == std::string::npos) return {};
    const std::size_t from = at + name.size() + 4;
    return request.substr(from, request.find("\r\n", from) - from);
}

TEST(S3Signing, AuthorizationHeadersMatchTheGetVanillaTestVectors) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    for (const Vector& vector : kVectors) {
        SCOPED_TRACE(vector.name);
        ScriptedServer server("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
        CURL* curl = curl_easy_init();
        ASSERT_NE(curl, nullptr);
        // The vectors sign for the host example.amazonaws.com; the request goes to the test's server.
        curl_slist* connectTo = curl_slist_append(nullptr, ("example.amazonaws.com:80:127.0.0.1:" + std::to_string(server.Port())).c_str());
        const std::string url = std::string("http://example.amazonaws.com") + vector.target;
        curl_easy_setopt(curl, CURLOPT_CONNECT_TO, connectTo);
        curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
        const SigV4Signer signer{"AKIDEXAMPLE", "wJalrXUtnFEMI/K7MDENG+bPxRfiCYEXAMPLEKEY", "", "us-east-1", "service",
                                 "20150830T123600Z"};
        curl_slist* headers = nullptr;
        ASSERT_TRUE(ApplySigV4(curl, signer, url, headers));
        EXPECT_EQ(curl_easy_perform(curl), CURLE_OK);
        curl_easy_cleanup(curl);
        curl_slist_free_all(headers);
        curl_slist_free_all(connectTo);
        const std::vector<std::string> requests = server.Requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(HeaderOf(requests[0], "Authorization"),
                  std::string("AWS4-HMAC-SHA256 Credential=AKIDEXAMPLE/20150830/us-east-1/service/aws4_request, "
                              "SignedHeaders=host;x-amz-date, Signature=") + vector.signature);
    }
}

// For S3 the payload's hash header goes with every request and is signed, as is a session token.
TEST(S3Signing, S3RequestsCarryTheUnsignedPayloadHeaderAndTheSignedToken) {
    ScriptedServer server("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
    CURL* curl = curl_easy_init();
    ASSERT_NE(curl, nullptr);
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    curl_slist* headers = nullptr;
    ASSERT_TRUE(ApplySigV4(curl, {"AKID", "secret", "the-token", "eu-west-1", "s3", ""}, server.Url("/bucket/a.avi"), headers));
    EXPECT_EQ(curl_easy_perform(curl), CURLE_OK);
    curl_easy_cleanup(curl);
    curl_slist_free_all(headers);
    const std::string request = server.Requests().at(0);
    EXPECT_EQ(HeaderOf(request, "x-amz-content-sha256"), "UNSIGNED-PAYLOAD");
    EXPECT_EQ(HeaderOf(request, "x-amz-security-token"), "the-token");
    const std::string authorization = HeaderOf(request, "Authorization");
    EXPECT_NE(authorization.find("/eu-west-1/s3/aws4_request, SignedHeaders=host;x-amz-content-sha256;x-amz-date;"
                                 "x-amz-security-token, Signature="),
              std::string::npos)
        << authorization;
}

// Where the credentials, the region and the endpoint come from, in the AWS command line's order.
TEST(S3Settings, FollowTheAwsCommandLinesOrder) {
    ScratchDir home;
    std::filesystem::create_directories(home.path() / ".aws");
    std::ofstream(home.path() / ".aws/credentials") << "[default]\naws_access_key_id = FILEKEY\naws_secret_access_key = filesecret\n"
                                                       "[archive]\naws_access_key_id=ARCHIVEKEY\naws_secret_access_key=archivesecret\n"
                                                       "aws_session_token = archivetoken\n";
    std::ofstream(home.path() / ".aws/config") << "[default]\nregion = eu-central-1\n"
                                                  "[profile archive]\nregion = ap-south-1\nendpoint_url = http://minio.local:9000\n"
                                                  "[profile configonly]\naws_access_key_id = CFGKEY\naws_secret_access_key = cfgsecret\n";
    const std::string other = (home.path() / "other-credentials").string();
    std::ofstream(other) << "[default]\naws_access_key_id = OTHERKEY\naws_secret_access_key = othersecret\n";
    struct Case {
        const char* name;
        std::map<std::string, std::string> environment;
        S3Settings expected;
    };
    const std::string h = home.path().string();
    const Case cases[] = {
        {"the default profile", {{"HOME", h}}, {"FILEKEY", "filesecret", "", "eu-central-1", "", ""}},
        {"the environment's keys first",
         {{"HOME", h}, {"AWS_ACCESS_KEY_ID", "ENVKEY"}, {"AWS_SECRET_ACCESS_KEY", "envsecret"}, {"AWS_SESSION_TOKEN", "envtoken"}},
         {"ENVKEY", "envsecret", "envtoken", "eu-central-1", "", ""}},
        {"a key id without its secret is no credential",
         {{"HOME", h}, {"AWS_ACCESS_KEY_ID", "ENVKEY"}},
         {"FILEKEY", "filesecret", "", "eu-central-1", "", ""}},
        {"a named profile, its region and endpoint", {{"HOME", h}, {"AWS_PROFILE", "archive"}},
         {"ARCHIVEKEY", "archivesecret", "archivetoken", "ap-south-1", "http://minio.local:9000", ""}},
        {"keys in the config file", {{"HOME", h}, {"AWS_PROFILE", "configonly"}},
         {"CFGKEY", "cfgsecret", "", "us-east-1", "", ""}},
        {"AWS_REGION before AWS_DEFAULT_REGION before the profile",
         {{"HOME", h}, {"AWS_REGION", "us-west-2"}, {"AWS_DEFAULT_REGION", "sa-east-1"}},
         {"FILEKEY", "filesecret", "", "us-west-2", "", ""}},
        {"AWS_DEFAULT_REGION", {{"HOME", h}, {"AWS_DEFAULT_REGION", "sa-east-1"}},
         {"FILEKEY", "filesecret", "", "sa-east-1", "", ""}},
        {"AWS_ENDPOINT_URL_S3 before AWS_ENDPOINT_URL",
         {{"HOME", h}, {"AWS_ENDPOINT_URL", "http://b:1"}, {"AWS_ENDPOINT_URL_S3", "http://a:1"}},
         {"FILEKEY", "filesecret", "", "eu-central-1", "http://a:1", ""}},
        {"AWS_SHARED_CREDENTIALS_FILE", {{"HOME", h}, {"AWS_SHARED_CREDENTIALS_FILE", other}},
         {"OTHERKEY", "othersecret", "", "eu-central-1", "", ""}},
        {"no credentials anywhere: unsigned", {{"HOME", (home.path() / "nowhere").string()}},
         {"", "", "", "us-east-1", "", ""}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const S3Settings found = FindS3Settings([&](const char* name) -> const char* {
            const auto at = test.environment.find(name);
            return at == test.environment.end() ? nullptr : at->second.c_str();
        });
        EXPECT_EQ(found.accessKeyId, test.expected.accessKeyId);
        EXPECT_EQ(found.secretAccessKey, test.expected.secretAccessKey);
        EXPECT_EQ(found.sessionToken, test.expected.sessionToken);
        EXPECT_EQ(found.region, test.expected.region);
        EXPECT_EQ(found.endpoint, test.expected.endpoint);
        EXPECT_EQ(found.problem, "");
    }
    const S3Settings missing = FindS3Settings([&](const char* name) -> const char* {
        if (std::string(name) == "HOME") return h.c_str();
        return std::string(name) == "AWS_PROFILE" ? "nosuch" : nullptr;
    });
    EXPECT_NE(missing.problem.find("'nosuch'"), std::string::npos) << missing.problem;
}

TEST(S3Addresses, ObjectAndListingUrls) {
    S3Settings aws;
    aws.region = "eu-west-1";
    S3Settings minio = aws;
    minio.endpoint = "http://127.0.0.1:9000/";
    EXPECT_EQ(S3ObjectUrl(aws, {"media", "a dir/clip+1.avi"}), "https://media.s3.eu-west-1.amazonaws.com/a%20dir/clip%2B1.avi");
    EXPECT_EQ(S3ObjectUrl(aws, {"my.media", "a.avi"}), "https://s3.eu-west-1.amazonaws.com/my.media/a.avi");
    EXPECT_EQ(S3ObjectUrl(minio, {"media", "a.avi"}), "http://127.0.0.1:9000/media/a.avi");
    EXPECT_EQ(S3ListUrl(minio, "media", "clips/", "tok/en=", 1000),
              "http://127.0.0.1:9000/media/?continuation-token=tok%2Fen%3D&list-type=2&max-keys=1000&prefix=clips%2F");
    EXPECT_EQ(ParseS3Address("s3://media/clips/a.avi")->key, "clips/a.avi");
    EXPECT_EQ(ParseS3Address("S3://media")->key, "");
    for (const char* bad : {"s3://", "s3:///key", "s3://Bad Bucket/a.avi", "https://media/a.avi"}) {
        EXPECT_FALSE(ParseS3Address(bad)) << bad;
    }
    EXPECT_EQ(MaskAccessKeyId("AKIAIOSFODNN7EXAMPLE"), "AKIA****************");
}

// A page arrives in pieces cut anywhere, keys included; each key is handed on whole.
TEST(S3Listing, ParsesAPageFedInPiecesOfAnySize) {
    const std::string page =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ListBucketResult xmlns=\"http://s3.amazonaws.com/doc/2006-03-01/\">"
        "<Name>media</Name><Prefix>clips/</Prefix><KeyCount>3</KeyCount><MaxKeys>3</MaxKeys><IsTruncated>true</IsTruncated>"
        "<Contents><Key>clips/a &amp; b.avi</Key><Size>10</Size></Contents>"
        "<Contents><Key>clips/\xc3\xa9t\xc3\xa9.AVI</Key><Size>10</Size></Contents>"
        "<Contents><Key>clips/notes.txt</Key><Size>10</Size></Contents>"
        "<NextContinuationToken>1ueGcxLPRx1Tr/XYExHnhbYLgveDs2J/wm36Hy4vbOwM=</NextContinuationToken></ListBucketResult>";
    for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, page.size()}) {
        SCOPED_TRACE(piece);
        std::vector<std::string> keys;
        S3ListParser parser([&](std::string key) { keys.push_back(std::move(key)); });
        for (std::size_t at = 0; at < page.size(); at += piece) {
            ASSERT_TRUE(parser.Feed(page.data() + at, std::min(piece, page.size() - at), false));
        }
        ASSERT_TRUE(parser.Feed(nullptr, 0, true)) << parser.Problem();
        EXPECT_EQ(keys, (std::vector<std::string>{"clips/a & b.avi", "clips/\xc3\xa9t\xc3\xa9.AVI", "clips/notes.txt"}));
        EXPECT_TRUE(parser.truncated);
        EXPECT_EQ(parser.nextToken, "1ueGcxLPRx1Tr/XYExHnhbYLgveDs2J/wm36Hy4vbOwM=");
    }
}

TEST(S3Listing, ErrorBodiesAndBrokenPages) {
    EXPECT_EQ(S3ErrorCode("<?xml version=\"1.0\"?><Error><Code>NoSuchKey</Code><Message>gone</Message></Error>"), "NoSuchKey");
    EXPECT_EQ(S3ErrorCode("<html>not S3</html>"), "");
    EXPECT_EQ(S3ErrorCode("not XML at all"), "");
    S3ListParser broken([](std::string) {});
    const std::string mismatched = "<ListBucketResult><Contents><Key>a</Contents>";
    EXPECT_FALSE(broken.Feed(mismatched.data(), mismatched.size(), true));
    EXPECT_NE(broken.Problem().find("not valid XML"), std::string::npos);
    // An element no S3 listing has the like of ends the page instead of filling memory.
    S3ListParser endless([](std::string) {});
    const std::string start = "<ListBucketResult><Contents><Key>";
    ASSERT_TRUE(endless.Feed(start.data(), start.size(), false));
    const std::string chunk(4096, 'k');
    bool accepted = true;
    for (int i = 0; i < 64 && accepted; ++i) accepted = endless.Feed(chunk.data(), chunk.size(), false);
    EXPECT_FALSE(accepted);
    EXPECT_NE(endless.Problem().find("longer than"), std::string::npos);
}

}  // namespace
}  // namespace kelvara::platform
