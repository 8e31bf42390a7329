// Files at web addresses, against servers the tests start on 127.0.0.1: what is asked of the
// server, what a server that ignores Range costs, the budget, and each way a server fails.
#include "platform/HttpSource.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include <curl/curl.h>
#include <gtest/gtest.h>

#include "platform/File.h"
#include "reader/AviHeaderReader.h"
#include "samples/AviBuilder.h"
#include "tests/WebServers.h"

namespace kelvara::platform {
namespace {

using testing::LoggedRequest;
using testing::Nginx;
using testing::NginxOptions;
using testing::ScratchDir;
constexpr std::uint32_t kReadFlags = File::modeRead | File::typeBinary;
constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;

// Installs sources with `options` for the test's lifetime.
class Installed {
public:
    explicit Installed(HttpOptions options = {}) : sources_(options) { File::SetRemoteSources(&sources_); }
    ~Installed() { File::SetRemoteSources(nullptr); }

private:
    HttpSources sources_;
};

std::vector<std::uint8_t> SmallAvi(std::size_t streams = 2) {
    samples::FileLayout layout;
    for (std::size_t i = 0; i < streams; ++i) {
        layout.streams.push_back(i % 2 == 0 ? samples::VideoStream("XVID", 25, 1, 250)
                                            : samples::AudioStream(0x55, 2, 44100));
    }
    return samples::BuildAvi(layout);
}

// `header` at the start of a sparse file of `size` bytes.
void WriteSparse(const std::filesystem::path& path, const std::vector<std::uint8_t>& header, std::uint64_t size) {
    samples::WriteFile(path.string(), header);
    std::filesystem::resize_file(path, size);
}

std::int32_t WalkStreams(const std::string& name) {
    AviHeaderReader reader;
    if (!reader.Open(name.c_str(), kReadFlags) || !reader.ReadMainHeader() || !reader.ReadStreamHeaders()) return -1;
    std::int32_t count = 0;
    reader.GetStreams(count);
    return count;
}

std::uint64_t Sum(const std::vector<LoggedRequest>& requests) {
    std::uint64_t bytes = 0;
    for (const LoggedRequest& request : requests) bytes += request.bytes;
    return bytes;
}

class HttpSourceTest : public ::testing::Test {
protected:
    void SetUp() override { testing::ForgetProxies(); }
    ScratchDir root;
};

TEST_F(HttpSourceTest, AHeaderComesInOneRangeRequestEvenFromAGibibyteFile) {
    const std::vector<std::uint8_t> header = SmallAvi();
    WriteSparse(root.path() / "big.avi", header, kGiB);
    Nginx server(root.path());
    const Installed sources;
    AviHeaderReader reader;
    ASSERT_TRUE(reader.Open(server.Url("/big.avi").c_str(), kReadFlags));
    ASSERT_TRUE(reader.ReadMainHeader());
    ASSERT_TRUE(reader.ReadStreamHeaders());
    EXPECT_EQ(reader.GetLength(), kGiB);
    EXPECT_EQ(reader.SourceFetches(), 1u);
    reader.Close();
    const std::vector<LoggedRequest> log = server.Log(1);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].status, 206);
    EXPECT_EQ(log[0].range, "bytes=0-32767");
    EXPECT_EQ(log[0].bytes, HttpSources::kFirstRequestBytes);
}

// 600 stream lists make a header list of about 66 KiB: the requests after the first grow,
// so it still takes few round trips, and none reaches far past the list.
TEST_F(HttpSourceTest, ALongHeaderListComesInFewGrowingRequests) {
    const std::vector<std::uint8_t> header = SmallAvi(600);
    const std::uint64_t headerEnd = 20 + (header[16] | header[17] << 8 | header[18] << 16 | std::uint64_t{header[19]} << 24);
    ASSERT_GT(headerEnd, 2 * HttpSources::kFirstRequestBytes);
    WriteSparse(root.path() / "many.avi", header, 64 << 20);
    Nginx server(root.path());
    const Installed sources;
    EXPECT_EQ(WalkStreams(server.Url("/many.avi")), 600);
    const std::vector<LoggedRequest> log = server.Log(2);
    EXPECT_GE(log.size(), 2u);
    EXPECT_LE(log.size(), 3u);
    EXPECT_LE(Sum(log), headerEnd + HttpSources::kFirstRequestBytes);
    std::cout << "[ figures  ] a header list of " << headerEnd << " bytes: " << log.size() << " requests, " << Sum(log)
              << " bytes\n";
}

// nginx with max_ranges 0 answers every range request with the whole file.
TEST_F(HttpSourceTest, AServerThatIgnoresRangeIsCutOffOnceTheHeaderIsHere) {
    WriteSparse(root.path() / "big.avi", SmallAvi(), kGiB);
    NginxOptions options;
    options.ranges = false;
    Nginx server(root.path(), options);
    const Installed sources;
    File file;
    ASSERT_TRUE(file.Open(server.Url("/big.avi").c_str(), kReadFlags));
    EXPECT_EQ(file.GetLength(), kGiB);  // from Content-Length
    EXPECT_LT(file.BytesSourceReceived(), std::uint64_t{1} << 20);
    const std::uint64_t received = file.BytesSourceReceived();
    file.Close();
    const std::vector<LoggedRequest> log = server.Log(1);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].status, 200);
    // What the server pushed into the socket buffers before the connection closed.
    EXPECT_LT(log[0].bytes, std::uint64_t{64} << 20);
    std::cout << "[ figures  ] 1 GiB from a server that ignores Range: 1 request, " << log[0].bytes
              << " bytes sent, " << received << " received before the cut\n";
}

TEST_F(HttpSourceTest, PythonsServerThatIgnoresRangeGivesTheReportQuickly) {
    WriteSparse(root.path() / "big.avi", SmallAvi(), kGiB);
    testing::PythonServer server(root.path());
    const Installed sources;
    const auto started = std::chrono::steady_clock::now();
    AviHeaderReader reader;
    ASSERT_TRUE(reader.Open(server.Url("/big.avi").c_str(), kReadFlags));
    ASSERT_TRUE(reader.ReadMainHeader());
    ASSERT_TRUE(reader.ReadStreamHeaders());
    EXPECT_EQ(reader.GetLength(), kGiB);
    EXPECT_LT(reader.BytesSourceReceived(), std::uint64_t{1} << 20);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    std::cout << "[ figures  ] 1 GiB from Python's server: " << reader.SourceFetches() << " request, "
              << reader.BytesSourceReceived() << " bytes received before the cut\n";
}

TEST_F(HttpSourceTest, ARedirectChainIsFollowed) {
    samples::WriteFile((root.path() / "s.avi").string(), SmallAvi());
    NginxOptions options;
    options.extra = "    location = /a { return 302 /b; }\n    location = /b { return 301 /c; }\n"
                    "    location = /c { return 307 /s.avi; }\n";
    Nginx server(root.path(), options);
    const Installed sources;
    EXPECT_EQ(WalkStreams(server.Url("/a")), 2);
}

// Reads spread far apart each need a request of their own; the budget ends them, with its
// reason, where a crafted file would otherwise make thousands.
TEST_F(HttpSourceTest, TheBudgetEndsFarApartReads) {
    WriteSparse(root.path() / "spread.avi", SmallAvi(), 64 << 20);
    struct Case {
        const char* name;
        bool ranges;
        HttpOptions options;
        const char* reason;
    };
    HttpOptions fewRequests;
    fewRequests.maxRequests = 4;
    HttpOptions fewBytes;
    fewBytes.maxBytes = 3 << 20;
    for (const Case& test : {Case{"requests", true, fewRequests, "gave up after 4 requests"},
                             Case{"bytes", false, fewBytes, "the server sends only whole files"}}) {
        SCOPED_TRACE(test.name);
        NginxOptions options;
        options.ranges = test.ranges;
        Nginx server(root.path(), options);
        const Installed sources(test.options);
        File file;
        ASSERT_TRUE(file.Open(server.Url("/spread.avi").c_str(), kReadFlags));
        char byte = 0;
        try {
            for (int i = 1; i <= 8; ++i) {
                file.Seek(std::int64_t{1} << 20, File::SeekPosition::current);
                file.Read(&byte, 1);
            }
            FAIL() << "the budget never ran out";
        } catch (const FileException& error) {
            EXPECT_EQ(error.cause(), FileException::Cause::ReadError);
            EXPECT_NE(error.reason().find(test.reason), std::string::npos) << error.what();
            EXPECT_TRUE(error.budgetSpent());
        }
        EXPECT_LE(server.Log().size(), test.options.maxRequests);
    }
}

// The budget counts the bytes that arrive, not those asked for: a server that answers the
// first request with a part and a later one with far more than was asked must be cut off at
// the budget, and the read fails as any read past the budget does.
TEST_F(HttpSourceTest, TheBudgetCountsTheBytesThatArrive) {
    constexpr std::uint64_t kSize = std::uint64_t{40} << 20;
    const std::string size = std::to_string(kSize);
    const std::string firstPart = "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 0-32767/" + size +
                                  "\r\nContent-Length: 32768\r\n\r\n" + std::string(32768, 'a');
    const std::string body(kSize, 'a');
    const struct {
        const char* name;
        std::string answer;  // to every request after the first
    } cases[] = {
        {"WholeFileAfterAPart", "HTTP/1.1 200 OK\r\nContent-Length: " + size + "\r\n\r\n" + body},
        {"PartFromBeforeTheOffset", "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 0-" + std::to_string(kSize - 1) +
                                        "/" + size + "\r\nContent-Length: " + size + "\r\n\r\n" + body},
    };
    const HttpOptions options;
    const Installed sources(options);
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        testing::ScriptedServer server({firstPart, test.answer});
        File file;
        FileException error(FileException::Cause::ReadError, 0, "");
        ASSERT_TRUE(file.Open(server.Url("/x.avi").c_str(), kReadFlags, &error)) << error.what();
        EXPECT_EQ(file.GetLength(), kSize);
        file.Seek(static_cast<std::int64_t>(kSize - 12), File::SeekPosition::current);
        char bytes[12];
        try {
            file.Read(bytes, sizeof bytes);
            ADD_FAILURE() << "read 12 bytes at 40 MiB after " << file.BytesSourceReceived() << " bytes";
        } catch (const FileException& failure) {
            EXPECT_EQ(failure.cause(), FileException::Cause::ReadError);
            EXPECT_NE(failure.reason().find("gave up after"), std::string::npos) << failure.what();
            EXPECT_NE(failure.reason().find("more than one file may cost"), std::string::npos) << failure.what();
            EXPECT_TRUE(failure.budgetSpent());
        }
        // The budget, and at most the one block of libcurl's that would have passed it.
        EXPECT_LE(file.BytesSourceReceived(), options.maxBytes + 16 * 1024);
    }
}

// Each way of failing is an open failure with its own reason.
TEST_F(HttpSourceTest, EachFailureHasAClearReason) {
    samples::WriteFile((root.path() / "s.avi").string(), SmallAvi());
    NginxOptions plain;
    plain.extra = "    location = /secret.avi { return 403; }\n    location = /loop { return 302 /loop; }\n"
                  "    location = /gone { return 410; }\n    location = /file { return 302 file:///etc/passwd; }\n";
    Nginx server(root.path(), plain);
    NginxOptions tls;
    tls.tls = true;
    Nginx tlsServer(root.path(), tls);
    testing::SilentServer silent;
    testing::UnreachableServer unreachable;
    std::uint16_t closedPort = 0;
    ::close(testing::ListenOnFreePort(closedPort));
    // Short timeouts only where a timeout is the point: a TLS handshake on a busy machine may
    // take longer than they allow.
    HttpOptions shortTotal;
    shortTotal.totalTimeout = std::chrono::milliseconds(700);
    HttpOptions shortConnect;
    shortConnect.connectTimeout = std::chrono::milliseconds(400);
    const struct {
        std::string address;
        const char* reason;
        HttpOptions options = {};
    } cases[] = {
        {server.Url("/missing.avi"), "the server has no such file (HTTP 404)"},
        {server.Url("/secret.avi"), "the server refuses access to it (HTTP 403)"},
        {server.Url("/gone"), "(HTTP 410)"},
        {server.Url("/loop"), "more than 5 redirects"},
        {server.Url("/file"), "not http or https"},
        {tlsServer.Url("/s.avi"), "TLS certificate could not be verified"},
        {silent.Url("/s.avi"), "did not send the file's headers within 700 ms (--timeout)", shortTotal},
        {unreachable.Url("/s.avi"), "no connection to the server within 400 ms (--connect-timeout)", shortConnect},
        {"http://127.0.0.1:" + std::to_string(closedPort) + "/s.avi", "no connection to the server"},
        {"http:///s.avi", "the address names no host"},
        // A label longer than 63 bytes cannot be put in a DNS query, so the lookup fails
        // here without a query leaving the machine.
        {"http://" + std::string(70, 'x') + ".invalid/s.avi", "the server's name could not be resolved"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.address);
        const Installed sources(test.options);
        File file;
        FileException error(FileException::Cause::ReadError, 0, "");
        const auto started = std::chrono::steady_clock::now();
        EXPECT_FALSE(file.Open(test.address.c_str(), kReadFlags, &error));
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
        EXPECT_EQ(error.cause(), FileException::Cause::OpenFailed);
        EXPECT_NE(error.reason().find(test.reason), std::string::npos) << error.what();
    }
}

// An https address stays on https: a redirect to http is refused, one to https followed.
TEST_F(HttpSourceTest, AnHttpsAddressIsNeverRedirectedToHttp) {
    samples::WriteFile((root.path() / "s.avi").string(), SmallAvi());
    Nginx plain(root.path());
    NginxOptions tls;
    tls.tls = true;
    tls.extra = "    location = /down { return 302 " + plain.Url("/s.avi") + "; }\n"
                "    location = /along { return 302 /s.avi; }\n";
    Nginx secure(root.path(), tls);
    HttpTestSeams seams;
    seams.trustedCertificates = secure.Certificate();
    SetHttpTestSeams(seams);
    const Installed sources;
    EXPECT_EQ(WalkStreams(secure.Url("/s.avi")), 2);
    EXPECT_EQ(WalkStreams(secure.Url("/along")), 2);
    File file;
    FileException error(FileException::Cause::ReadError, 0, "");
    EXPECT_FALSE(file.Open(secure.Url("/down").c_str(), kReadFlags, &error));
    SetHttpTestSeams({});
    EXPECT_NE(error.reason().find("redirected to an address that is not https"), std::string::npos) << error.what();
    EXPECT_TRUE(plain.Log().empty());
}

// A libcurl that refuses a setting that keeps a transfer safe fails the file with a reason;
// it never runs the transfer without it.
TEST_F(HttpSourceTest, ASafetySettingThatLibcurlRefusesFailsTheFile) {
    samples::WriteFile((root.path() / "s.avi").string(), SmallAvi());
    Nginx server(root.path());
    const struct {
        CURLoption option;
        const char* setting;
    } cases[] = {
        {CURLOPT_PROTOCOLS_STR, "the protocols"},
        {CURLOPT_REDIR_PROTOCOLS_STR, "the protocols of redirects"},
        {CURLOPT_MAXREDIRS, "the number of redirects"},
        {CURLOPT_CONNECTTIMEOUT_MS, "the connect timeout"},
        {CURLOPT_TIMEOUT_MS, "the timeout"},
        {CURLOPT_SSL_VERIFYPEER, "the certificate check"},
        {CURLOPT_SSL_VERIFYHOST, "the certificate's name check"},
        {CURLOPT_WRITEFUNCTION, "the byte budget"},
    };
    const Installed sources;
    for (const auto& test : cases) {
        SCOPED_TRACE(test.setting);
        HttpTestSeams seams;
        seams.refusedOption = test.option;
        SetHttpTestSeams(seams);
        File file;
        FileException error(FileException::Cause::ReadError, 0, "");
        const bool opened = file.Open(server.Url("/s.avi").c_str(), kReadFlags, &error);
        SetHttpTestSeams({});
        EXPECT_FALSE(opened);
        EXPECT_EQ(error.reason(), std::string("libcurl refused ") + test.setting + " (" +
                                      curl_easy_strerror(CURLE_UNKNOWN_OPTION) + ")");
    }
    EXPECT_TRUE(server.Log().empty());
}

// Workers that each open their own files at once: every thread uses a transfer handle of its
// own, as the command line's parallel workers will.
TEST_F(HttpSourceTest, ThreadsReadFilesAtOnce) {
    for (int i = 0; i < 8; ++i) samples::WriteFile((root.path() / ("f" + std::to_string(i) + ".avi")).string(), SmallAvi(i % 3 + 1));
    Nginx server(root.path());
    const Installed sources;
    std::vector<std::int32_t> counts(4 * 8, -1);
    std::vector<std::thread> workers;
    for (int worker = 0; worker < 4; ++worker) {
        workers.emplace_back([&, worker] {
            for (int i = 0; i < 8; ++i) {
                counts[static_cast<std::size_t>(worker * 8 + i)] = WalkStreams(server.Url("/f" + std::to_string(i) + ".avi"));
            }
        });
    }
    for (std::thread& worker : workers) worker.join();
    for (std::size_t i = 0; i < counts.size(); ++i) EXPECT_EQ(counts[i], static_cast<std::int32_t>(i % 8 % 3 + 1)) << i;
    EXPECT_EQ(server.Log(counts.size()).size(), counts.size());
}

// Answers that break the rules: each fails with its reason or is read within what the server
// itself said, never past it.
TEST_F(HttpSourceTest, AnswersThatBreakTheRulesAreCaught) {
    const std::string body(100, 'a');
    const struct {
        const char* name;
        std::string answer;
        const char* reason;  // empty: opens, and the size is 60
    } cases[] = {
        {"PartWithoutRange", "HTTP/1.1 206 Partial Content\r\nContent-Length: 100\r\n\r\n" + body,
         "the server sent a part without saying which"},
        {"PartElsewhere",
         "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 500-599/1000\r\nContent-Length: 100\r\n\r\n" + body,
         "the server sent no bytes at offset 0"},
        {"BadRange", "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 9-3/x\r\nContent-Length: 100\r\n\r\n" + body,
         "the server sent a part without saying which"},
        {"NoSize", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + std::string(40000, 'a'),
         "the server did not give the file's size"},
        {"NoContent", "HTTP/1.1 204 No Content\r\n\r\n", "unexpected answer (HTTP 204)"},
        {"ServerError", "HTTP/1.1 503 Busy\r\nContent-Length: 0\r\n\r\n", "the server failed (HTTP 503)"},
        {"Garbage", "this is not HTTP\r\n\r\n", "the server's answer is not HTTP"},
        {"MoreThanItsSize",
         "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 0-99/60\r\nContent-Length: 100\r\n\r\n" + body, ""},
    };
    const Installed sources;
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        testing::ScriptedServer server(test.answer);
        File file;
        FileException error(FileException::Cause::ReadError, 0, "");
        const bool opened = file.Open(server.Url("/x.avi").c_str(), kReadFlags, &error);
        if (*test.reason == '\0') {
            ASSERT_TRUE(opened) << error.what();
            EXPECT_EQ(file.GetLength(), 60u);
            std::string buffer(100, '#');
            EXPECT_EQ(file.Read(buffer.data(), 100), 60u);
            EXPECT_EQ(buffer, std::string(60, 'a') + std::string(40, '#'));
        } else {
            EXPECT_FALSE(opened);
            EXPECT_NE(error.reason().find(test.reason), std::string::npos) << error.what();
        }
    }
}

TEST_F(HttpSourceTest, CredentialsReachTheServerButNoMessage) {
    NginxOptions options;
    options.extra = "    location = /private.avi { if ($remote_user != \"user\") { return 401; } return 404; }\n";
    Nginx server(root.path(), options);
    const Installed sources;
    File file;
    FileException error(FileException::Cause::ReadError, 0, "");
    EXPECT_FALSE(file.Open(server.Url("/private.avi", "user:s3cret@").c_str(), kReadFlags, &error));
    // 404, not 401: the login went with the request.
    EXPECT_NE(error.reason().find("HTTP 404"), std::string::npos) << error.what();
    EXPECT_EQ(std::string(error.what()).find("s3cret"), std::string::npos) << error.what();
    EXPECT_EQ(error.fileName(), server.Url("/private.avi", "***@"));
}

// The environment's proxy carries the request: here nginx plays the proxy, so a name that
// does not exist anywhere still reaches it.
TEST_F(HttpSourceTest, TheEnvironmentsProxyIsUsed) {
    samples::WriteFile((root.path() / "s.avi").string(), SmallAvi());
    Nginx server(root.path());
    ::setenv("http_proxy", server.Url("").c_str(), 1);
    const Installed sources;
    const std::int32_t streams = WalkStreams("http://kelvara.invalid/s.avi");
    testing::ForgetProxies();
    EXPECT_EQ(streams, 2);
    const std::vector<LoggedRequest> log = server.Log(1);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].uri, "/s.avi");
}

}  // namespace
}  // namespace kelvara::platform
