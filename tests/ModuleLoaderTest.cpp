// The one loader of the programs' private modules: a table is taken only where its ABI version,
// its size and the version it was built from are this program's, and a refusal names the file
// and everything that differs.
#include <string>

#include <gtest/gtest.h>

#include "platform/PrivateModule.h"
#include "platform/WebModule.h"
#include "platform/WebModuleTable.h"

namespace kelvara::platform {
namespace {

// The table's size in bytes as this program compiles it: the "this build" case asks for exactly
// this, and the size refusals quote it as this program's side.
constexpr std::uint32_t kWebSize = sizeof(KelvaraWebFunctions);

// Each case maps one module file and asks it for a table by export name, ABI version and size. The
// stale module exports tables under test names whose headers differ on purpose: ABI one higher, 8
// bytes fewer, or everything at once. Each expected refusal is built from the same constants the
// loader compares against.
TEST(ModuleLoaderTest, ATableIsTakenOnlyWhereItsHeaderIsThisPrograms) {
    const std::string stale = KELVARA_STALE_MODULE_PATH;
    const std::string web = KELVARA_WEB_MODULE_PATH;
    const std::string version = KELVARA_VERSION;
    const std::string size = std::to_string(kWebSize);
    const struct {
        const char* name;
        std::string path;
        ModuleForm form;
        // Empty means the table must be handed out; any other text is the exact refusal expected,
        // naming the file and each difference, joined by "; ".
        std::string problem;  // empty: taken
    } cases[] = {
        {"this build", web, {"kelvara_web_module", KELVARA_WEB_MODULE_ABI, kWebSize}, ""},
        {"built for another version", stale, {"kelvara_web_module", KELVARA_WEB_MODULE_ABI, kWebSize},
         stale + " is of another version: it was built for Kelvara 1.0.0, this program is Kelvara " + version},
        {"another ABI version", stale, {"kelvara_test_abi", KELVARA_WEB_MODULE_ABI, kWebSize},
         stale + " is of another version: its table has ABI version " + std::to_string(KELVARA_WEB_MODULE_ABI + 1) +
             ", this program reads version " + std::to_string(KELVARA_WEB_MODULE_ABI)},
        {"another size", stale, {"kelvara_test_size", KELVARA_WEB_MODULE_ABI, kWebSize},
         stale + " is of another version: its table has " + std::to_string(kWebSize - 8) + " bytes, this program's " +
             size},
        {"everything differs", stale, {"kelvara_test_all", KELVARA_WEB_MODULE_ABI, kWebSize},
         stale + " is of another version: it was built for an unknown version, this program is Kelvara " +
             version + "; its table has ABI version " + std::to_string(KELVARA_WEB_MODULE_ABI + 1) +
             ", this program reads version " + std::to_string(KELVARA_WEB_MODULE_ABI) + "; its table has " +
             std::to_string(kWebSize + 8) + " bytes, this program's " + size},
        {"another module's table", web, {"kelvara_decoder_module", 2, 48},
         web + " is not a module of this program: it exports no kelvara_decoder_module"},
    };
    // Even a refused table leaves the file mapped: the handle is set and absent stays false, so a
    // refusal is told apart from a missing file.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const MappedModule module = MapPrivateModule(c.path, c.form);
        EXPECT_NE(module.handle, nullptr);
        EXPECT_FALSE(module.absent);
        EXPECT_EQ(module.problem, c.problem);
        // The table pointer is set exactly when there is no problem.
        EXPECT_EQ(module.table != nullptr, c.problem.empty());
    }
}

// A web module of another build is every web address's reason, as a missing one is.
TEST(ModuleLoaderTest, AWebModuleOfAnotherVersionIsTheReasonForEveryWebAddress) {
    // Sources whose web module path is the stale module, so every http address has to be refused
    // for its version.
    const WebModuleSources sources(HttpOptions{}, KELVARA_STALE_MODULE_PATH);
    // Starts as a ReadError with no reason, so the checks below see Open overwrite both.
    FileException error(FileException::Cause::ReadError, 0, "");
    EXPECT_EQ(sources.Open("http://127.0.0.1/a.avi", error), nullptr);
    EXPECT_EQ(error.cause(), FileException::Cause::OpenFailed);
    // The reason is the loader's own refusal, behind a prefix that says web addresses need the
    // module.
    EXPECT_EQ(error.reason(), std::string("web addresses need the web module: ") + KELVARA_STALE_MODULE_PATH +
                                  " is of another version: it was built for Kelvara 1.0.0, this program is Kelvara "
                                  KELVARA_VERSION);
}

}  // namespace
}  // namespace kelvara::platform
