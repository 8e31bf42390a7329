// The web module loaded on demand: from whichever threads open the first web addresses, once,
// and a module that cannot be loaded is every web address's reason.
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/File.h"
#include "platform/WebModule.h"
#include "tests/WebServers.h"

namespace kelvara::platform {
namespace {

// Opens `address` through `sources` from several threads at once; the reason each one gave.
std::vector<std::string> ReasonsFromThreads(const WebModuleSources& sources, const std::string& address) {
    std::vector<std::string> reasons(8);
    std::vector<std::thread> threads;
    for (std::string& reason : reasons) {
        threads.emplace_back([&sources, &address, &reason] {
            FileException error(FileException::Cause::OpenFailed, 0, address);
            if (sources.Open(address, error) == nullptr) reason = error.reason();
        });
    }
    for (std::thread& thread : threads) thread.join();
    return reasons;
}

TEST(WebModuleTest, TheFirstWebAddressesLoadTheModuleOnceFromAnyThread) {
    const WebModuleSources sources(HttpOptions{}, KELVARA_WEB_MODULE_PATH);
    EXPECT_TRUE(sources.Handles("HTTPS://host/a.avi"));
    EXPECT_FALSE(sources.Handles("/srv/http/a.avi"));
    // The module's own check answers in every thread: it was loaded and works in each.
    for (const std::string& reason : ReasonsFromThreads(sources, "http:///a.avi")) {
        EXPECT_EQ(reason, "the address names no host");
    }
}

TEST(WebModuleTest, AModuleThatCannotBeLoadedIsTheReasonForEveryWebAddress) {
    const WebModuleSources sources(HttpOptions{}, "/nonexistent/kelvara-web.so");
    for (const std::string& reason : ReasonsFromThreads(sources, "http://127.0.0.1/a.avi")) {
        EXPECT_EQ(reason.rfind("web addresses need the web module: /nonexistent/kelvara-web.so: ", 0), 0U) << reason;
    }
    // Through File, as the programs open files: each open fails as a web file's open does, with
    // the loader's reason and the credentials masked.
    File::SetRemoteSources(&sources);
    for (int attempt = 0; attempt < 2; ++attempt) {
        File file;
        FileException error(FileException::Cause::ReadError, 0, "");
        EXPECT_FALSE(file.Open("http://user:secret@127.0.0.1/a.avi", File::modeRead, &error));
        EXPECT_EQ(error.cause(), FileException::Cause::OpenFailed);
        EXPECT_EQ(error.fileName(), "http://***@127.0.0.1/a.avi");
        EXPECT_NE(error.reason().find("No such file or directory"), std::string::npos) << error.reason();
    }
    File::SetRemoteSources(nullptr);
}

// Across the module's plain C boundary a file reads as it does in the module: its bytes, its
// size, the requests and bytes counted, and a failure with its cause, reason, masked name and
// budget mark.
TEST(WebModuleTest, AFileReadsAndFailsThroughTheModuleAsItDoesInIt) {
    testing::ForgetProxies();
    std::string file(64 * 1024, 'x');
    file.replace(0, 4, "RIFF");
    const std::string size = std::to_string(file.size());
    // A first part as asked, then the whole file whatever is asked, over the budget of 32 KiB.
    testing::ScriptedServer server({"HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 0-8191/" + size +
                                        "\r\nContent-Length: 8192\r\n\r\n" + file.substr(0, 8192),
                                    "HTTP/1.1 200 OK\r\nContent-Length: " + size + "\r\n\r\n" + file});
    HttpOptions options;
    options.maxBytes = 32 * 1024;
    const WebModuleSources sources(options, KELVARA_WEB_MODULE_PATH);
    const std::string address = server.Url("/a.avi");
    FileException error(FileException::Cause::OpenFailed, 0, "");
    const std::unique_ptr<ByteSource> source = sources.Open(address.substr(0, 7) + "u:p@" + address.substr(7), error);
    ASSERT_NE(source, nullptr) << error.what();
    EXPECT_EQ(source->Size(), file.size());
    EXPECT_EQ(source->Fetches(), 1u);
    EXPECT_EQ(source->BytesFetched(), 8192u);
    std::string bytes(4, '\0');
    EXPECT_EQ(source->ReadAt(0, std::as_writable_bytes(std::span(bytes))), 4u);
    EXPECT_EQ(bytes, "RIFF");
    try {
        source->ReadAt(60000, std::as_writable_bytes(std::span(bytes)));
        ADD_FAILURE() << "read past the budget";
    } catch (const FileException& failure) {
        EXPECT_EQ(failure.cause(), FileException::Cause::ReadError);
        EXPECT_EQ(failure.fileName(), address.substr(0, 7) + "***@" + address.substr(7));
        EXPECT_NE(failure.reason().find("gave up after"), std::string::npos) << failure.what();
        EXPECT_TRUE(failure.budgetSpent());
    }
    EXPECT_EQ(source->Fetches(), 2u);
    EXPECT_GT(source->BytesFetched(), 8192u);
    source->Close();
}

}  // namespace
}  // namespace kelvara::platform
