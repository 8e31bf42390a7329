// kelvara-report --decoders as a child process: the JSON and --details answers, a registry
// without plugins, APT without package lists, a missing module, and which libraries a run maps.
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "samples/AviBuilder.h"
#include "tests/ProgramRun.h"
#include "tests/WebServers.h"

namespace kelvara {
namespace {

using testing::ScratchDir;
using Json = nlohmann::json;
using testing::InitialisedLibraries;
using testing::RunProgram;
using testing::ToolRun;

ToolRun RunReport(const std::vector<std::string>& args, const std::vector<std::string>& environment = {}) {
    return RunProgram(KELVARA_REPORT_PATH, args, environment);
}

samples::StreamLayout Video(const std::string& compression) {
    samples::StreamLayout stream = samples::VideoStream(compression, 25, 1, 250);
    stream.bitmapWidth = 320;
    stream.bitmapHeight = 240;
    return stream;
}

// DIV3 video, which both families know, and Vorbis audio in its AVI tag, which only GStreamer
// maps, and PCM, which needs nothing.
std::vector<std::uint8_t> ThreeStreamAvi() {
    samples::FileLayout layout;
    layout.streams = {Video("DIV3"), samples::AudioStream(0x674F, 2, 44100), samples::AudioStream(0x0001, 2, 44100)};
    return samples::BuildAvi(layout);
}

class DecodersCliTest : public ::testing::Test {
protected:
    void SetUp() override {
        file = (root.path() / "a.avi").string();
        samples::WriteFile(file, ThreeStreamAvi());
        std::filesystem::create_directories(root.path() / "no-plugins");
    }

    // A registry of its own with no plugins in it, as on a system without GStreamer's plugins.
    std::vector<std::string> NoPlugins() const {
        return {"GST_PLUGIN_SYSTEM_PATH_1_0=" + (root.path() / "no-plugins").string(), "GST_PLUGIN_PATH_1_0=",
                "GST_REGISTRY_1_0=" + (root.path() / "registry.bin").string()};
    }

    ScratchDir root;
    std::string file;
};

// GStreamer, FFmpeg and APT cost their start-up only where the answer is shown: not without
// --decoders, and not for the text report, which has no place for it.
TEST_F(DecodersCliTest, OnlyAShownAnswerLoadsTheModuleAndItsLibraries) {
    const std::vector<std::string> libraries = {"kelvara-decoders.so", "kelvara-decoders-ffmpeg.so", "libgstreamer-1.0",
                                                "libavcodec", "libavformat", "libapt-pkg"};
    const ToolRun plain = RunReport({file});
    ASSERT_EQ(plain.status, 0) << plain.err;
    const struct {
        std::vector<std::string> args;
        bool loads;
    } cases[] = {
        {{"--json", file}, false},
        {{"--details", file}, false},
        {{"--decoders", file}, false},
        {{"--decoders", "--json-lines", file}, true},
        {{"--details", "--decoders", file}, true},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.args.front() + " " + test.args[1]);
        const ToolRun run = RunReport(test.args, {"LD_DEBUG=libs"});
        EXPECT_EQ(run.status, 0);
        const std::string loaded = InitialisedLibraries(run.err);
        ASSERT_NE(loaded.find("libc.so"), std::string::npos) << "no loader log: " << run.err;
        for (const std::string& library : libraries) {
            EXPECT_EQ(loaded.find(library) != std::string::npos, test.loads) << library << "\n" << loaded;
        }
        if (test.args.front() == "--decoders" && test.args.size() == 2) {
            EXPECT_EQ(run.out, plain.out);
        }
    }
}

TEST_F(DecodersCliTest, JsonAnswersPerStreamUnderItsNamesAndTheReportStaysTheSame) {
    const ToolRun without = RunReport({"--json", file});
    const ToolRun with = RunReport({"--json", "--decoders", file});
    ASSERT_EQ(with.status, 0) << with.err;
    EXPECT_EQ(with.err, "");
    Json withJson = Json::parse(with.out);
    const Json withoutJson = Json::parse(without.out);
    ASSERT_EQ(withJson["streams"].size(), 3U);

    const Json& div3 = withJson["streams"][0]["decoders"];
    EXPECT_EQ(div3["needed"], true);
    EXPECT_EQ(div3["playable"], true);
    std::vector<std::string> keys;
    for (const auto& [key, value] : div3["gstreamer"].items()) keys.push_back(key);
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"caps", "elements", "installerDetail", "packages"}));
    EXPECT_EQ(div3["gstreamer"]["caps"].get<std::string>().rfind("video/x-divx, divxversion=(int)3, ", 0), 0U);
    ASSERT_FALSE(div3["gstreamer"]["elements"].empty());
    const Json& best = div3["gstreamer"]["elements"][0];
    EXPECT_EQ(best["name"], "avdec_msmpeg4");
    EXPECT_EQ(best["plugin"], "libav");
    EXPECT_TRUE(best["longName"].is_string());
    EXPECT_TRUE(best["rank"].is_number_unsigned());
    EXPECT_TRUE(div3["gstreamer"]["installerDetail"].is_null());
    EXPECT_EQ(div3["gstreamer"]["packages"], Json::array());
    EXPECT_EQ(div3["ffmpeg"], Json({{"codec", "msmpeg4v3"}, {"decoder", "msmpeg4"}}));

    const Json& vorbis = withJson["streams"][1]["decoders"];
    EXPECT_TRUE(vorbis["ffmpeg"].is_null());  // FFmpeg's AVI tags have no Vorbis
    EXPECT_EQ(vorbis["gstreamer"]["elements"][0]["name"], "vorbisdec");
    EXPECT_EQ(vorbis["playable"], true);

    const Json& pcm = withJson["streams"][2]["decoders"];
    EXPECT_EQ(pcm["needed"], false);
    EXPECT_EQ(pcm["playable"], true);
    EXPECT_EQ(withJson["findings"], Json::array());

    // Nothing else moves.
    for (Json& stream : withJson["streams"]) stream["decoders"] = nullptr;
    EXPECT_EQ(withJson, withoutJson);
    EXPECT_EQ(RunReport({"--decoders", file}).out, RunReport({file}).out);
}

// Workers ask the module at once: the same answers, in the same order, as one worker.
TEST_F(DecodersCliTest, ParallelWorkersGiveTheSameAnswers) {
    const std::vector<std::string> files(6, file);
    std::vector<std::string> serial = {"--json-lines", "--decoders", "-j", "1"};
    std::vector<std::string> parallel = {"--json-lines", "--decoders", "-j", "4"};
    serial.insert(serial.end(), files.begin(), files.end());
    parallel.insert(parallel.end(), files.begin(), files.end());
    const ToolRun one = RunReport(serial);
    const ToolRun four = RunReport(parallel);
    ASSERT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(four.status, 0) << four.err;
    EXPECT_NE(one.out.find("\"decoders\":{\"needed\":true"), std::string::npos) << one.out;
    EXPECT_EQ(four.out, one.out);
}

TEST_F(DecodersCliTest, DetailsGiveTheAnswerInWords) {
    const ToolRun run = RunReport({"--details", "--decoders", file});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("\n  stream 1 decoders GStreamer avdec_msmpeg4 (libav), FFmpeg msmpeg4\n"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("\n  stream 2 decoders GStreamer vorbisdec (vorbis)\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\n  stream 3 decoders none needed (uncompressed)\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\n  findings          none\n"), std::string::npos) << run.out;
}

// With no plugins GStreamer still maps the formats; the installer detail and Debian's
// package lists say what to install. Vorbis then has no decoder at all: a finding.
TEST_F(DecodersCliTest, ARegistryWithoutPluginsNamesTheInstallerDetailAndThePackages) {
    const ToolRun run = RunReport({"--json", "--decoders", file}, NoPlugins());
    ASSERT_EQ(run.status, 0) << run.err;
    const Json json = Json::parse(run.out);

    const Json& div3 = json["streams"][0]["decoders"];
    EXPECT_EQ(div3["gstreamer"]["elements"], Json::array());
    EXPECT_EQ(div3["gstreamer"]["installerDetail"],
              "gstreamer|1.0|kelvara-report|DivX MPEG-4 Version 3 decoder|decoder-video/x-divx, divxversion=(int)3");
    const auto& divPackages = div3["gstreamer"]["packages"];
    EXPECT_NE(std::find(divPackages.begin(), divPackages.end(), "gstreamer1.0-libav"), divPackages.end()) << divPackages;
    EXPECT_EQ(div3["playable"], true);  // FFmpeg has one

    const Json& vorbis = json["streams"][1]["decoders"];
    EXPECT_EQ(vorbis["playable"], false);
    EXPECT_EQ(vorbis["gstreamer"]["installerDetail"],
              "gstreamer|1.0|kelvara-report|Vorbis decoder|decoder-audio/x-vorbis");
    const auto& vorbisPackages = vorbis["gstreamer"]["packages"];
    EXPECT_NE(std::find(vorbisPackages.begin(), vorbisPackages.end(), "gstreamer1.0-plugins-base"), vorbisPackages.end())
        << vorbisPackages;
    ASSERT_EQ(json["findings"].size(), 1U) << json["findings"];
    EXPECT_EQ(json["findings"][0]["code"], "no-decoder");
    const std::string message = json["findings"][0]["message"];
    EXPECT_EQ(message.rfind("stream 2 needs a decoder and none is installed; install ", 0), 0U) << message;
    EXPECT_NE(message.find("gstreamer1.0-plugins-base"), std::string::npos) << message;

    const ToolRun details = RunReport({"--details", "--decoders", file}, NoPlugins());
    EXPECT_NE(details.out.find("\n  stream 1 decoders FFmpeg msmpeg4; GStreamer would need \"DivX MPEG-4 Version 3 "
                               "decoder\", in "),
              std::string::npos)
        << details.out;
    EXPECT_NE(details.out.find("\n  stream 2 decoders none installed; GStreamer would need \"Vorbis decoder\", in "),
              std::string::npos)
        << details.out;
    EXPECT_NE(details.out.find("\n  no-decoder        stream 2 needs a decoder"), std::string::npos) << details.out;
    EXPECT_EQ(details.out.find("\n  findings          none\n"), std::string::npos) << details.out;
}

// APT without package lists, as before the first apt-get update: said, not an empty list.
TEST_F(DecodersCliTest, WithoutPackageListsTheAnswerSaysSo) {
    std::filesystem::create_directories(root.path() / "lists" / "partial");
    const std::string config = (root.path() / "apt.conf").string();
    std::ofstream(config) << "Dir::State::Lists \"" << (root.path() / "lists").string() << "/\";\n";
    std::vector<std::string> environment = NoPlugins();
    environment.push_back("APT_CONFIG=" + config);
    const ToolRun run = RunReport({"--json", "--decoders", file}, environment);
    ASSERT_EQ(run.status, 0) << run.err;
    const Json json = Json::parse(run.out);
    const Json& vorbis = json["streams"][1]["decoders"];
    EXPECT_EQ(vorbis["gstreamer"]["packages"], Json::array());
    EXPECT_TRUE(vorbis["gstreamer"]["installerDetail"].is_string());
    ASSERT_EQ(json["findings"].size(), 1U);
    EXPECT_EQ(json["findings"][0]["message"],
              "stream 2 needs a decoder and none is installed; no package could be named: the APT cache has no "
              "package lists (apt-get update has not run)");
}

// The program looks for its module beside it, as installed; without one (an install without
// the recommended libraries gives the same) each family says what is missing, and the report
// and the facts are as they were.
TEST_F(DecodersCliTest, WithoutItsModuleEachFamilySaysWhatIsMissing) {
    const ToolRun reference = RunReport({"--json", file});
    ASSERT_EQ(reference.status, 0) << reference.err;
    const struct {
        const char* name;
        const char* moduleContents;  // null: no module at all
        const char* copiedModule;    // or this file in its place
        const char* reasonStart;
        const char* reasonPart;
    } cases[] = {
        {"missing", nullptr, nullptr, "the decoder module is not installed: there is no /",
         "kelvara-decoders.so (it comes with the package kelvara-decoders)"},
        {"not a library", "not an ELF file\n", nullptr, "the decoder module could not be loaded: ", "kelvara-decoders.so"},
        {"of another version", nullptr, KELVARA_STALE_MODULE_PATH, "the decoder module could not be loaded: /",
         "kelvara-decoders.so is of another version: it was built for Kelvara 1.0.0, this program is Kelvara " KELVARA_VERSION
         " (install kelvara-decoders " KELVARA_VERSION ")"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        ScratchDir install;
        const std::filesystem::path program = install.path() / "bin" / "kelvara-report";
        std::filesystem::create_directories(program.parent_path());
        std::filesystem::copy_file(KELVARA_REPORT_PATH, program);
        const std::filesystem::path module = program.parent_path() / KELVARA_DECODER_MODULE_FROM_BINDIR;
        std::filesystem::create_directories(module.parent_path());
        if (test.moduleContents != nullptr) std::ofstream(module) << test.moduleContents;
        if (test.copiedModule != nullptr) std::filesystem::copy_file(test.copiedModule, module);
        const ToolRun run = RunProgram(program.string(), {"--json", "--decoders", file});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        Json json = Json::parse(run.out);
        const Json& div3 = json["streams"][0]["decoders"];
        const std::string reason = div3["gstreamer"]["unavailable"];
        EXPECT_EQ(reason.rfind(test.reasonStart, 0), 0U) << reason;
        EXPECT_NE(reason.find(test.reasonPart), std::string::npos) << reason;
        EXPECT_EQ(div3["ffmpeg"]["unavailable"], reason);
        EXPECT_EQ(div3["needed"], true);
        EXPECT_EQ(div3["playable"], false);
        EXPECT_EQ(json["streams"][2]["decoders"]["playable"], true);  // PCM needs nothing
        EXPECT_EQ(json["findings"], Json::array());                    // nothing is known to be missing
        for (Json& stream : json["streams"]) stream["decoders"] = nullptr;
        EXPECT_EQ(json, Json::parse(reference.out));

        const ToolRun details = RunProgram(program.string(), {"--details", "--decoders", file});
        EXPECT_NE(details.out.find("\n  stream 1 decoders cannot tell: " + reason + "\n"), std::string::npos)
            << details.out;
    }
}

// FFmpeg's part is a module of its own, which needs libavformat and libavcodec: without it (as
// without those libraries), or with one of another version, FFmpeg names what is missing and
// GStreamer still answers.
TEST_F(DecodersCliTest, WithoutFfmpegGStreamerStillAnswers) {
    for (const char* stale : {static_cast<const char*>(nullptr), KELVARA_STALE_MODULE_PATH}) {
        SCOPED_TRACE(stale != nullptr ? "of another version" : "missing");
        ScratchDir install;
        const std::filesystem::path program = install.path() / "bin" / "kelvara-report";
        std::filesystem::create_directories(program.parent_path());
        std::filesystem::copy_file(KELVARA_REPORT_PATH, program);
        const std::filesystem::path module =
            (program.parent_path() / KELVARA_DECODER_MODULE_FROM_BINDIR).lexically_normal();
        std::filesystem::create_directories(module.parent_path());
        std::filesystem::copy_file(KELVARA_DECODER_MODULE_PATH, module);
        const std::filesystem::path ffmpeg = module.parent_path() / "kelvara-decoders-ffmpeg.so";
        if (stale != nullptr) std::filesystem::copy_file(stale, ffmpeg);

        const ToolRun run = RunProgram(program.string(), {"--json", "--decoders", file});
        ASSERT_EQ(run.status, 0) << run.err;
        const Json json = Json::parse(run.out);
        const Json& div3 = json["streams"][0]["decoders"];
        const std::string reason = div3["ffmpeg"]["unavailable"];
        const std::string expected =
            stale != nullptr ? " is of another version: it was built for Kelvara 1.0.0, this program is Kelvara " KELVARA_VERSION
                             : ": cannot open shared object file";
        EXPECT_EQ(reason.rfind("FFmpeg could not be loaded: " + ffmpeg.string() + expected, 0), 0U) << reason;
        EXPECT_EQ(div3["gstreamer"]["elements"][0]["name"], "avdec_msmpeg4");
        EXPECT_EQ(div3["playable"], true);
        EXPECT_EQ(json["streams"][2]["decoders"]["needed"], false);  // PCM, from GStreamer's caps
        EXPECT_EQ(json["findings"], Json::array());
    }
}

// As an install without the recommended libraries: each one in turn hidden from the loader (a
// mount of its own over the library file, in a mount namespace of the run's own; root only).
TEST_F(DecodersCliTest, WithoutALibraryTheAnswerNamesIt) {
    if (::geteuid() != 0 || std::system("unshare -m true 2>/dev/null") != 0) {
        GTEST_SKIP() << "hiding a system library needs root and mount namespaces";
    }
    // The machine's multiarch folder, from where the module lies below the prefix.
    const std::string fromBin = KELVARA_DECODER_MODULE_FROM_BINDIR;  // ../lib/TRIPLET/kelvara/...
    const std::string triplet = fromBin.substr(7, fromBin.find('/', 7) - 7);
    // The library by its SONAME, "libavformat.so.59", as the loader names it.
    const auto installed = [&](const std::string& prefix) {
        for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/" + triplet)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind(prefix, 0) == 0 && name.find('.', prefix.size()) == std::string::npos) {
                return entry.path().string();
            }
        }
        return std::string();
    };
    // FFmpeg is unavailable either way: without GStreamer the decoder module itself cannot be
    // loaded, and it is what loads FFmpeg's module.
    const struct {
        const char* library;
        bool gstreamerAnswers;
    } cases[] = {
        {"libgstreamer-1.0.so.", false},
        {"libavformat.so.", true},
    };
    const Json reference = Json::parse(RunReport({"--json", file}).out);
    for (const auto& test : cases) {
        SCOPED_TRACE(test.library);
        const std::string library = installed(test.library);
        ASSERT_FALSE(library.empty());
        const ToolRun run = RunProgram("/usr/bin/unshare", {"-m", "sh", "-c",
                                                            "mount --bind /dev/null " + library + " && exec " +
                                                                KELVARA_REPORT_PATH + " --json --decoders " + file});
        ASSERT_EQ(run.status, 0) << run.err;
        Json json = Json::parse(run.out);
        const Json& div3 = json["streams"][0]["decoders"];
        const std::string name = std::filesystem::path(library).filename().string();
        if (test.gstreamerAnswers) {
            EXPECT_EQ(div3["gstreamer"]["elements"][0]["name"], "avdec_msmpeg4");
        } else {
            EXPECT_NE(div3["gstreamer"]["unavailable"].get<std::string>().find(name), std::string::npos) << div3;
        }
        EXPECT_NE(div3["ffmpeg"]["unavailable"].get<std::string>().find(name), std::string::npos) << div3;
        for (Json& stream : json["streams"]) stream["decoders"] = nullptr;
        EXPECT_EQ(json, reference);
    }
}

}  // namespace
}  // namespace kelvara
