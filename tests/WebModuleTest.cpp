// The web module loaded on demand: from whichever threads open the first web addresses, once,
// and a module that cannot be loaded is every web address's reason.
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/File.h"
#include "platform/WebModule.h"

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

}  // namespace
}  // namespace kelvara::platform
