// kelvara-report on s3:// addresses, against s3rver behind a front that checks every request's
// signature with botocore (tests/s3/S3TestServer.py), both started here on 127.0.0.1: listings
// of more than one page, one ranged GET per object, S3's refusals, the byte budget, secrets
// that never come out, and how the run scales with the workers when the store is slow.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "samples/AviBuilder.h"
#include "tests/ProgramRun.h"
#include "tests/S3Store.h"
#include "tests/SpreadAvi.h"
#include "tests/WebServers.h"

namespace kelvara {
namespace {

using testing::ReadText;
using testing::RunProgram;
using testing::ScratchDir;
using testing::ToolRun;
using Json = nlohmann::json;

constexpr int kClips = 1050;  // more than one page of 1,000 keys
using testing::S3Store;
const std::string kKeyId = S3Store::kKeyId;
const std::string kSecret = S3Store::kSecret;
const std::string kToken = "session-token-must-not-show";

std::string ClipName(int i) {
    char name[32];
    std::snprintf(name, sizeof name, "clips/%04d.avi", i);
    return name;
}

class S3CliTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        testing::ForgetProxies();
        upload_ = new ScratchDir;
        const auto& root = upload_->path();
        std::filesystem::create_directories(root / "clips");
        std::filesystem::create_directories(root / "other");
        for (int i = 0; i < kClips; ++i) samples::WriteFile((root / ClipName(i)).string(), samples::TwoStreamExampleAvi());
        samples::WriteFile((root / "clips/LOUD.AVI").string(), samples::TwoStreamExampleAvi());
        std::ofstream(root / "clips/notes.txt") << "not a video\n";
        samples::WriteFile((root / "other/odd name @1.avi").string(), samples::TwoStreamExampleAvi());
        // Stream lists 64 KiB apart: one request each, more than a file's 16.
        testing::WriteSpreadAvi(root / "other/spread.avi", 20, 64 << 10);
        store_ = new S3Store(root);
    }
    static void TearDownTestSuite() {
        delete store_;
        delete upload_;
    }

    // kelvara-report with `environment`, and else the checked endpoint and the right keys.
    static ToolRun Report(const std::vector<std::string>& args, std::vector<std::string> environment = {}) {
        const auto given = [&](const std::string& name) {
            return std::any_of(environment.begin(), environment.end(),
                               [&](const std::string& setting) { return setting.rfind(name + "=", 0) == 0; });
        };
        if (!given("AWS_ENDPOINT_URL")) environment.push_back("AWS_ENDPOINT_URL=" + store_->Endpoint());
        if (!given("AWS_ACCESS_KEY_ID")) {
            environment.push_back("AWS_ACCESS_KEY_ID=" + kKeyId);
            environment.push_back("AWS_SECRET_ACCESS_KEY=" + kSecret);
        }
        environment.push_back("HOME=" + upload_->path().string());  // no ~/.aws
        return RunProgram(KELVARA_REPORT_PATH, args, environment);
    }

    static ScratchDir* upload_;
    static S3Store* store_;
};
ScratchDir* S3CliTest::upload_ = nullptr;
S3Store* S3CliTest::store_ = nullptr;

std::vector<Json> JsonLines(const std::string& text) {
    std::vector<Json> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(Json::parse(line));
    return lines;
}

// Two pages of keys, every *.avi in any letter case and nothing else, each object read with
// one ranged GET, every request signed and let through by the check.
TEST_F(S3CliTest, ListsEveryPageAndReadsEachObjectWithOneRangedGet) {
    store_->TakeLog();
    const ToolRun run = Report({"--json-lines", "-j", "8", "-r", "s3://media/clips/"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::vector<Json> lines = JsonLines(run.out);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kClips + 1));
    EXPECT_EQ(lines.front()["path"], "s3://media/clips/0000.avi");
    EXPECT_EQ(lines[kClips - 1]["path"], "s3://media/" + ClipName(kClips - 1));
    EXPECT_EQ(lines.back()["path"], "s3://media/clips/LOUD.AVI");
    for (const Json& line : lines) EXPECT_EQ(line["outcome"], "ok") << line.dump();

    std::vector<std::string> listings;
    std::map<std::string, int> gets;
    for (const std::string& line : store_->TakeLog()) {
        EXPECT_NE(line.find(" signed"), std::string::npos) << line;
        if (line.find("list-type=2") != std::string::npos) {
            listings.push_back(line);
        } else {
            ++gets[line];
        }
    }
    ASSERT_EQ(listings.size(), 2u);
    EXPECT_EQ(listings[0].find("continuation-token="), std::string::npos);
    EXPECT_NE(listings[1].find("continuation-token="), std::string::npos) << listings[1];
    EXPECT_EQ(gets.size(), static_cast<std::size_t>(kClips + 1));
    EXPECT_EQ(gets["GET /media/clips/0000.avi 206 bytes=0-32767 signed"], 1);
    for (const auto& [line, count] : gets) EXPECT_EQ(count, 1) << line;
}

// An object reports as its local copy does, in every output and however it is named.
TEST_F(S3CliTest, AnObjectReportsAsItsLocalCopyInEveryOutput) {
    const std::string local = (upload_->path() / "other/odd name @1.avi").string();
    const std::string address = "s3://media/other/odd name @1.avi";
    std::ofstream(upload_->path() / "list.txt") << address << "\n" << "s3://media/clips/0001.avi\n";
    for (const std::vector<std::string>& format : {std::vector<std::string>{}, {"--json"}, {"--csv"}, {"--json-lines"}}) {
        std::vector<std::string> args = format;
        args.push_back(address);
        const ToolRun remote = Report(args);
        args.back() = local;
        const ToolRun copy = RunProgram(KELVARA_REPORT_PATH, args);
        ASSERT_EQ(remote.status, 0) << remote.err;
        std::string expected = copy.out;
        for (std::size_t at; (at = expected.find(local)) != std::string::npos;) expected.replace(at, local.size(), address);
        EXPECT_EQ(remote.out, expected);
    }
    // -r on one key is that key; a list of addresses runs on the workers.
    const ToolRun one = Report({"--json-lines", "-r", "s3://media/clips/0007.avi"});
    ASSERT_EQ(one.status, 0) << one.err;
    ASSERT_EQ(JsonLines(one.out).size(), 1u);
    EXPECT_EQ(JsonLines(one.out)[0]["path"], "s3://media/clips/0007.avi");
    const ToolRun listed = Report({"--json-lines", "-j", "4", "--files-from", (upload_->path() / "list.txt").string()});
    ASSERT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(JsonLines(listed.out).size(), 2u);
}

// What the store refused, by S3's error code, for an object and for a listing; no secret in any
// of it; the access key id never whole.
TEST_F(S3CliTest, RefusalsNameWhatWasRefusedAndShowNoSecret) {
    struct Case {
        const char* name;
        std::vector<std::string> environment;
        std::string address;
        bool recursive;
        std::string expectedErr;
    };
    const std::vector<std::string> wrongSecret{"AWS_ACCESS_KEY_ID=" + kKeyId, "AWS_SECRET_ACCESS_KEY=wrong-secret-xyz",
                                               "AWS_SESSION_TOKEN=" + kToken};
    const std::vector<std::string> unknownKey{"AWS_ACCESS_KEY_ID=AKIAUNKNOWNKEY123", "AWS_SECRET_ACCESS_KEY=some-secret-xyz"};
    const std::vector<std::string> denied{"AWS_ACCESS_KEY_ID=DENIEDKEY", "AWS_SECRET_ACCESS_KEY=denied-secret"};
    const std::string cantOpen = ": Can't open the AVI file!\n";
    const Case cases[] = {
        {"wrong secret", wrongSecret, "s3://media/clips/0001.avi", false,
         "kelvara-report: s3://media/clips/0001.avi: the signature does not match: check the secret access key of "
         "S3RV** (SignatureDoesNotMatch, HTTP 403)" + cantOpen},
        {"unknown key id", unknownKey, "s3://media/clips/0001.avi", false,
         "kelvara-report: s3://media/clips/0001.avi: the store does not know the access key id AKIA************* "
         "(InvalidAccessKeyId, HTTP 403)" + cantOpen},
        {"access denied", denied, "s3://media/clips/0001.avi", false,
         "kelvara-report: s3://media/clips/0001.avi: access denied (AccessDenied, HTTP 403)" + cantOpen},
        {"missing object", {}, "s3://media/clips/none.avi", false,
         "kelvara-report: s3://media/clips/none.avi: no such object (NoSuchKey, HTTP 404)" + cantOpen},
        {"a prefix without -r", {}, "s3://media/clips/", false,
         "kelvara-report: s3://media/clips/: a prefix, not an object (-r lists it)" + cantOpen},
        {"listing with a wrong secret", wrongSecret, "s3://media/clips/", true,
         "kelvara-report: s3://media/clips/: cannot list the objects: the signature does not match: check the secret "
         "access key of S3RV** (SignatureDoesNotMatch, HTTP 403)\n"},
        {"listing denied", denied, "s3://media/clips/", true,
         "kelvara-report: s3://media/clips/: cannot list the objects: access denied (AccessDenied, HTTP 403)\n"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        for (const char* format : {"--text", "--json", "--csv"}) {
            std::vector<std::string> args;
            if (std::string(format) != "--text") args.push_back(format);
            if (test.recursive) args.push_back("-r");
            args.push_back(test.address);
            const ToolRun run = Report(args, test.environment);
            EXPECT_EQ(run.status, 1) << format;
            if (std::string(format) == "--text") {
                EXPECT_EQ(run.err.substr(run.err.find("kelvara-report:")), test.expectedErr);
            }
            const std::string all = run.out + run.err;
            for (const std::string& secret : {std::string("wrong-secret-xyz"), std::string("some-secret-xyz"),
                                              std::string("denied-secret"), kToken, std::string("AKIAUNKNOWNKEY123"),
                                              std::string("Signature="), std::string("AWS4-HMAC-SHA256")}) {
                EXPECT_EQ(all.find(secret), std::string::npos) << secret << " in " << format << ":\n" << all;
            }
        }
    }
    // A missing object is in the JSON report as a missing file is.
    const ToolRun json = Report({"--json", "s3://media/clips/none.avi"});
    const Json report = Json::parse(json.out);
    EXPECT_EQ(report["outcome"], "Can't open the AVI file!");
    EXPECT_NE(report["reason"].get<std::string>().find("NoSuchKey"), std::string::npos);
}

// The session token is sent and signed: the check takes it into the signature it recomputes.
TEST_F(S3CliTest, KeysFromAProfileAndASessionTokenSign) {
    const std::filesystem::path credentials = upload_->path() / "credentials";
    std::ofstream(credentials) << "[archive]\naws_access_key_id = " << kKeyId << "\naws_secret_access_key = " << kSecret
                               << "\naws_session_token = " << kToken << "\n";
    store_->TakeLog();
    const ToolRun run = Report({"s3://media/clips/0002.avi"},
                               {"AWS_ACCESS_KEY_ID=", "AWS_SHARED_CREDENTIALS_FILE=" + credentials.string(), "AWS_PROFILE=archive"});
    EXPECT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> log = store_->TakeLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "GET /media/clips/0002.avi 206 bytes=0-32767 signed");
    // No credentials anywhere: unsigned, as for a public bucket.
    const ToolRun anonymous = Report({"s3://media/clips/0002.avi"}, {"AWS_ACCESS_KEY_ID="});
    EXPECT_EQ(anonymous.status, 0) << anonymous.err;
    EXPECT_EQ(store_->TakeLog(), std::vector<std::string>{"GET /media/clips/0002.avi 206 bytes=0-32767 unsigned"});
}

// An object whose stream lists lie far apart costs no more than a file at a web address may.
TEST_F(S3CliTest, AnObjectKeepsTheByteAndRequestBudget) {
    store_->TakeLog();
    const ToolRun run = Report({"s3://media/other/spread.avi"});
    EXPECT_EQ(run.status, 4);
    EXPECT_NE(run.err.find("gave up after 16 requests"), std::string::npos) << run.err;
    EXPECT_EQ(store_->TakeLog().size(), 16u);
}

using Clock = std::chrono::steady_clock;

// Seconds that `args` take, the best of `runs` (the machine is shared: the least is the least disturbed).
double BestSeconds(const std::function<ToolRun()>& run, int runs) {
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        const ToolRun done = run();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        EXPECT_EQ(done.status, 0) << done.err;
        best = std::min(best, seconds);
    }
    return best;
}

// Timings assert only when asked for: under sanitizers, or beside other tests on two cores, a
// run measures the machine rather than the program.
bool SpeedRunsWanted() {
    const char* wanted = std::getenv("KELVARA_SPEED_TESTS");
    return wanted != nullptr && std::string_view(wanted) == "1";
}

// Signing costs no round trip: the same objects signed as s3:// addresses take no longer than as
// plain http:// addresses to the same server.
TEST_F(S3CliTest, SpeedSignedObjectsCostWhatPlainAddressesCost) {
    if (!SpeedRunsWanted()) GTEST_SKIP() << "timings only where KELVARA_SPEED_TESTS=1: a busy machine bends them";
    std::ofstream http(upload_->path() / "http.txt");
    std::ofstream s3(upload_->path() / "s3.txt");
    for (int i = 0; i < 1000; ++i) {
        http << store_->Backend() << "/media/" << ClipName(i) << "\n";
        s3 << "s3://media/" << ClipName(i) << "\n";
    }
    http.close();
    s3.close();
    const std::vector<std::string> direct{"AWS_ENDPOINT_URL=" + store_->Backend(), "AWS_ACCESS_KEY_ID=" + kKeyId,
                                          "AWS_SECRET_ACCESS_KEY=" + kSecret};
    const double plain = BestSeconds([&] { return Report({"--json-lines", "--files-from", (upload_->path() / "http.txt").string()}); }, 3);
    const double addressed = BestSeconds(
        [&] { return Report({"--json-lines", "--files-from", (upload_->path() / "s3.txt").string()}, direct); }, 3);
    const double listed = BestSeconds([&] { return Report({"--json-lines", "-r", "s3://media/clips/"}, direct); }, 3);
    std::cout << "1,000 objects on s3rver: http:// " << plain << " s, s3:// " << addressed << " s (" << addressed / plain
              << "x), -r s3:// with its listing (1,051 objects) " << listed << " s (" << listed / plain << "x)\n";
    RecordProperty("http_seconds", std::to_string(plain));
    RecordProperty("s3_seconds", std::to_string(addressed));
    RecordProperty("s3_listed_seconds", std::to_string(listed));
    EXPECT_LE(addressed, 1.2 * plain);
    EXPECT_LE(listed, 1.2 * plain);
}

// Behind a store that waits 30 ms before every answer, the workers wait on the network side by
// side: -j 32 takes at most a tenth of -j 1.
TEST_F(S3CliTest, SpeedWorkersOverlapAStoresLatency) {
    if (!SpeedRunsWanted()) GTEST_SKIP() << "timings only where KELVARA_SPEED_TESTS=1: a busy machine bends them";
    S3Store slow(upload_->path(), 30);
    const std::vector<std::string> environment{"AWS_ENDPOINT_URL=" + slow.Endpoint(), "AWS_ACCESS_KEY_ID=" + kKeyId,
                                               "AWS_SECRET_ACCESS_KEY=" + kSecret};
    std::map<int, double> seconds;
    for (const int jobs : {1, 8, 32, 64}) {
        seconds[jobs] = BestSeconds(
            [&] {
                return Report({"--json-lines", "-j", std::to_string(jobs), "-r", "s3://media/clips/"}, environment);
            },
            1);
        std::cout << "-j " << jobs << ": " << seconds[jobs] << " s for " << kClips + 1 << " objects 30 ms away\n";
        RecordProperty("jobs_" + std::to_string(jobs) + "_seconds", std::to_string(seconds[jobs]));
    }
    EXPECT_LE(seconds[32], seconds[1] / 10);
}

}  // namespace
}  // namespace kelvara
