// kelvara-report --policy: the verdict per file in every output form, the exit status, and the
// policy files it refuses.
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "samples/AviBuilder.h"
#include "tests/ProgramRun.h"

namespace {

using kelvara::testing::RunProgram;
using kelvara::testing::ScratchDir;
using kelvara::testing::ToolRun;
using namespace kelvara::samples;

// Built files: lossless (FFV1 720x576, 48 kHz PCM), mpeg4 (MP3 audio as stream 1, MPEG-4
// video as stream 2), cut (lossless, cut short), named (lossless with a 12,000-byte title),
// silent (lossless's video alone) and notavi.
class PolicyFiles {
public:
    // Writes every sample file into the scratch folder once per test.
    PolicyFiles() {
        StreamLayout ffv1 = VideoStream("FFV1", 25, 1, 250);
        ffv1.bitmapWidth = 720;
        ffv1.bitmapHeight = 576;
        FileLayout lossless;
        lossless.width = 720;
        lossless.height = 576;
        lossless.streams = {ffv1, AudioStream(0x0001, 2, 48000)};
        StreamLayout mpeg4 = VideoStream("FMP4", 25, 1, 250);
        mpeg4.bitmapWidth = 320;
        mpeg4.bitmapHeight = 240;
        FileLayout other;
        other.streams = {AudioStream(0x0055, 2, 44100), mpeg4};
        // Set before any file is built, so lossless, cut and named all carry 4000 bytes of movie
        // data. cut then loses its last 2000 bytes, ending inside that data.
        lossless.moviPayload = 4000;
        std::vector<std::uint8_t> cut = BuildAvi(lossless);
        cut.resize(cut.size() - 2000);
        WriteFile(Path("lossless.avi"), BuildAvi(lossless));
        WriteFile(Path("mpeg4.avi"), BuildAvi(other));
        WriteFile(Path("cut.avi"), cut);
        // A copy of lossless, with a 12,000-character title for the backtracking
        // regular-expression case.
        FileLayout named = lossless;
        named.info = {{"INAM", std::string(12000, 'a')}};
        WriteFile(Path("named.avi"), BuildAvi(named));
        FileLayout silent;
        silent.streams = {ffv1};
        WriteFile(Path("silent.avi"), BuildAvi(silent));
        // A RIFF header of size 4 whose form type is WAVE: a file that is not AVI.
        WriteFile(Path("notavi.avi"), ByteWriter().Id("RIFF").U32(4).Id("WAVE").bytes());
    }
    std::string Path(const std::string& name) const { return (dir_.path() / name).string(); }
    // A policy of these rules, written beside the files.
    std::string Policy(const std::string& rules, const std::string& name = "p.toml") const {
        const std::string path = Path(name);
        std::ofstream(path) << "name = \"test\"\n" << rules;
        return path;
    }
    // kelvara-report run in the files' folder, so that paths come out as the names alone.
    ToolRun Run(std::vector<std::string> args) const {
        // sh receives the folder as $0 and the program and its arguments as "$@". exec keeps the
        // program's own exit status as the status of the run.
        args.insert(args.begin(), {"-c", "cd \"$0\" && exec \"$@\"", dir_.path().string(), KELVARA_REPORT_PATH});
        return RunProgram("/bin/sh", args);
    }

private:
    ScratchDir dir_;
};

// One [[rule]] table named r: test is its operator line, and more holds extra lines such as
// severity or missing, each ending in a newline.
std::string Rule(const std::string& applies, const std::string& field, const std::string& test,
                 const std::string& more = "") {
    return "[[rule]]\nname = \"r\"\napplies = \"" + applies + "\"\nfield = \"" + field + "\"\n" + test + "\n" + more;
}

// Status 0 for PASS and WARN, 5 for FAIL. Streams are numbered from 1 in file order, so
// mpeg4.avi's video is stream 2. An integer compares with a float (576 <= 576.0 passes), and a
// number test on text counts as broken. Fail rules are listed before warnings on one line.
TEST(PolicyTest, EachOperatorMissingFieldsAndSeverityGiveTheirVerdictLine) {
    const PolicyFiles files;
    const struct {
        const char* what;
        std::string rules;
        const char* file;
        const char* line;
        int status;
    } cases[] = {
        {"equals kept", Rule("video", "format.id", "equals = \"ffv1\""), "lossless.avi", "PASS lossless.avi\n", 0},
        {"equals broken, with the stream's number", Rule("video", "format.id", "equals = \"ffv1\""), "mpeg4.avi",
         "FAIL mpeg4.avi: r (stream 2: format.id is \"mpeg4\")\n", 5},
        {"in", Rule("video", "format.id", "in = [\"ffv1\", \"rawvideo\"]"), "mpeg4.avi",
         "FAIL mpeg4.avi: r (stream 2: format.id is \"mpeg4\")\n", 5},
        {"not_in", Rule("audio", "format.id", "not_in = [\"mp3\"]"), "mpeg4.avi",
         "FAIL mpeg4.avi: r (stream 1: format.id is \"mp3\")\n", 5},
        {"at_least", Rule("video", "frameWidth", "at_least = 1000"), "lossless.avi",
         "FAIL lossless.avi: r (stream 1: frameWidth is 720)\n", 5},
        {"at_most, an integer against a float", Rule("video", "frameHeight", "at_most = 576.0"), "lossless.avi",
         "PASS lossless.avi\n", 0},
        {"at_least on a text is broken", Rule("video", "format.id", "at_least = 1"), "lossless.avi",
         "FAIL lossless.avi: r (stream 1: format.id is \"ffv1\")\n", 5},
        {"matches searches", Rule("audio", "format.id", "matches = \"^pcm_s\""), "lossless.avi", "PASS lossless.avi\n", 0},
        {"matches broken", Rule("audio", "format.id", "matches = \"^pcm_s\""), "mpeg4.avi",
         "FAIL mpeg4.avi: r (stream 1: format.id is \"mp3\")\n", 5},
        {"matches over a long text, by backtracking", Rule("file", "info.INAM", "matches = \"^(a|b)*$\""),
         "named.avi", "PASS named.avi\n", 0},
        {"present, a nested field", Rule("file", "index.idx1", "present = true"), "lossless.avi", "PASS lossless.avi\n", 0},
        {"present = false", Rule("file", "openDml", "present = false"), "lossless.avi", "PASS lossless.avi\n", 0},
        {"a missing field breaks the rule", Rule("file", "openDml.totalFrames", "at_least = 1"), "lossless.avi",
         "FAIL lossless.avi: r (openDml.totalFrames is missing)\n", 5},
        {"unless missing = pass", Rule("file", "openDml.totalFrames", "at_least = 1", "missing = \"pass\"\n"),
         "lossless.avi", "PASS lossless.avi\n", 0},
        {"a stream rule over a file without that kind", Rule("audio", "format.id", "equals = \"aac\""), "silent.avi",
         "PASS silent.avi\n", 0},
        {"each element of an array", Rule("file", "findings.code", "not_in = [\"truncated\"]"), "cut.avi",
         "FAIL cut.avi: r (findings.code is \"truncated\")\n", 5},
        {"an empty array keeps the rule", Rule("file", "findings.code", "not_in = [\"truncated\"]"), "lossless.avi",
         "PASS lossless.avi\n", 0},
        {"a whole array", Rule("file", "findings", "equals = []"), "lossless.avi", "PASS lossless.avi\n", 0},
        {"warn leaves the file passing", Rule("video", "format.id", "equals = \"ffv1\"", "severity = \"warn\"\n"),
         "mpeg4.avi", "WARN mpeg4.avi: r (stream 2: format.id is \"mpeg4\")\n", 0},
        {"fail rules first, then warnings",
         Rule("audio", "samplingRate", "equals = 48000", "severity = \"warn\"\n") +
             Rule("video", "frameWidth", "at_most = 100"),
         "mpeg4.avi", "FAIL mpeg4.avi: r (stream 2: frameWidth is 320); warn: r (stream 1: samplingRate is 44100)\n", 5},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        const ToolRun run = files.Run({"--policy", files.Policy(test.rules), test.file});
        EXPECT_EQ(run.out, test.line);
        EXPECT_EQ(run.status, test.status) << run.err;
        // Every case must finish without anything on standard error.
        EXPECT_EQ(run.err, "");
    }
}

// 5 only where nothing worse happened: a file that could not be read or was no AVI file
// outranks a broken rule, and is told as ERROR, not checked.
TEST(PolicyTest, ABrokenRuleExits5UnlessAWorseOutcomeCameFirst) {
    // The statuses expected: 0 for all passing, 5 for a broken fail rule, 2 when a file is not
    // AVI, and 1 when a file cannot be opened. The last two outrank 5 whichever position they hold
    // in the list.
    const PolicyFiles files;
    const std::string policy = files.Policy(Rule("video", "format.id", "equals = \"ffv1\""));
    const struct {
        std::vector<std::string> files;
        int status;
        const char* out;
    } cases[] = {
        {{"lossless.avi", "silent.avi"}, 0, "PASS lossless.avi\nPASS silent.avi\n"},
        {{"lossless.avi", "mpeg4.avi"}, 5, "PASS lossless.avi\nFAIL mpeg4.avi: r (stream 2: format.id is \"mpeg4\")\n"},
        {{"mpeg4.avi", "notavi.avi"}, 2,
         "FAIL mpeg4.avi: r (stream 2: format.id is \"mpeg4\")\nERROR notavi.avi: The file isn't the AVI file!\n"},
        {{"missing.avi", "mpeg4.avi"}, 1,
         "ERROR missing.avi: Can't open the AVI file!\nFAIL mpeg4.avi: r (stream 2: format.id is \"mpeg4\")\n"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(::testing::PrintToString(test.files));
        // One job and three jobs must give the same status and the same lines in argument order.
        for (const char* jobs : {"-j1", "-j3"}) {
            std::vector<std::string> args = {jobs, "--policy", policy};
            args.insert(args.end(), test.files.begin(), test.files.end());
            const ToolRun run = files.Run(args);
            EXPECT_EQ(run.status, test.status) << jobs;
            EXPECT_EQ(run.out, test.out) << jobs;
        }
    }
}

// A policy that cannot be used stops the run before any file: status 64, and a message that
// names the file's line, the rule and the field, and what would be valid.
TEST(PolicyTest, APolicyThatCannotBeUsedIsAUsageErrorThatSaysWhere) {
    const PolicyFiles files;
    const struct {
        const char* what;
        std::string policy;
        // Substrings that must all appear in the message, so the list of valid fields is checked
        // only in part.
        std::vector<std::string> expected;  // parts of the message
    } cases[] = {
        {"a field not in the schema", Rule("video", "format.idd", "equals = \"ffv1\""),
         {"p.toml:5: rule 'r': unknown field 'format.idd' for video rules; valid fields are: ", "format.id, format.name",
          "frameWidth"}},
        {"a file field for a stream rule", Rule("audio", "fileSize", "at_least = 1"),
         {"p.toml:5: rule 'r': unknown field 'fileSize' for audio rules"}},
        {"an unknown operator", Rule("video", "format.id", "contains = \"ffv1\""),
         {"p.toml:6: rule 'r': field 'format.id': unknown operator 'contains'; valid operators are: equals, in, "
          "not_in, at_least, at_most, matches, present"}},
        {"no operator", Rule("video", "format.id", ""), {"p.toml:2: rule 'r': field 'format.id': no operator"}},
        {"two operators", Rule("video", "format.id", "equals = \"a\"\nin = [\"b\"]"),
         {"rule 'r': field 'format.id': more than one operator"}},
        {"an operator's value of the wrong type", Rule("video", "frameWidth", "at_least = \"720\""),
         {"p.toml:6: rule 'r': field 'frameWidth': at_least takes a number"}},
        {"a regular expression that does not compile", Rule("audio", "format.id", "matches = \"(pcm\""),
         {"p.toml:6: rule 'r': field 'format.id': invalid regular expression"}},
        {"an unknown applies", Rule("subtitle", "format.id", "equals = \"x\""),
         {"p.toml:4: rule 'r': invalid applies 'subtitle'; valid ones are: video, audio, file"}},
        {"an unknown severity", Rule("video", "format.id", "equals = \"x\"", "severity = \"error\"\n"),
         {"p.toml:7: rule 'r': invalid severity 'error'; valid ones are: fail, warn"}},
        {"not TOML", "[[rule]\nname = 1\n", {"p.toml:2: "}},
        {"no rules", "", {"p.toml:1: the policy has no [[rule]]"}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        const ToolRun run = files.Run({"--policy", files.Policy(test.policy), "lossless.avi"});
        EXPECT_EQ(run.status, 64);
        EXPECT_EQ(run.out, "");
        // The message must start with the program's name.
        EXPECT_EQ(run.err.rfind("kelvara-report: ", 0), 0u) << run.err;
        for (const std::string& part : test.expected) EXPECT_NE(run.err.find(part), std::string::npos) << run.err;
    }
    // Files that are no policy end in a message too, not a wait or a run out of memory.
    for (const char* unusable : {"nowhere.toml", ".", "/dev/zero"}) {
        const ToolRun run = files.Run({"--policy", unusable, "lossless.avi"});
        EXPECT_EQ(run.status, 64) << unusable;
        EXPECT_EQ(run.err.rfind(std::string("kelvara-report: ") + unusable + ": ", 0), 0u) << run.err;
    }
    // --junit without --policy is itself a usage error.
    const ToolRun junitAlone = files.Run({"--junit", "out.xml", "lossless.avi"});
    EXPECT_EQ(junitAlone.status, 64);
    EXPECT_NE(junitAlone.err.find("--junit needs --policy"), std::string::npos) << junitAlone.err;
}

// JSON lines and CSV carry the verdict beside the report; the schema test covers its shape.
TEST(PolicyTest, JsonAndCsvCarryTheVerdict) {
    const PolicyFiles files;
    // A fail rule r on the video format and a warn rule w on the audio rate. mpeg4.avi breaks
    // both, lossless.avi neither.
    const std::string policy = files.Policy(Rule("video", "format.id", "equals = \"ffv1\"") +
                                            "[[rule]]\nname = \"w\"\napplies = \"audio\"\nfield = \"samplingRate\"\n"
                                            "equals = 48000\nseverity = \"warn\"\n");
    const ToolRun json = files.Run({"--json-lines", "--policy", policy, "lossless.avi", "mpeg4.avi", "notavi.avi"});
    // Status 2 because notavi.avi is not AVI.
    EXPECT_EQ(json.status, 2);
    std::istringstream lines(json.out);
    std::vector<nlohmann::json> entries;
    for (std::string line; std::getline(lines, line);) entries.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0]["policy"], nlohmann::json::parse(R"({"name":"test","passed":true,"failures":[]})"));
    // Both broken rules are listed, warnings included, each with its stream number. The value
    // keeps its type: text for the format, a number for the rate.
    EXPECT_EQ(entries[1]["policy"], nlohmann::json::parse(R"({"name":"test","passed":false,"failures":[
        {"rule":"r","severity":"fail","stream":2,"field":"format.id","value":"mpeg4"},
        {"rule":"w","severity":"warn","stream":1,"field":"samplingRate","value":44100}]})"));
    EXPECT_TRUE(entries[2]["policy"].is_null());  // not inspected, so not checked
    // Without --policy the policy member is null.
    EXPECT_TRUE(nlohmann::json::parse(files.Run({"--json", "lossless.avi"}).out)["policy"].is_null());

    const ToolRun csv = files.Run({"--csv", "--fields=path,number,policyPassed,policyFailures", "--policy", policy,
                                   "lossless.avi", "mpeg4.avi", "notavi.avi"});
    // One row per stream, each repeating its file's verdict. Failures are rule names joined by
    // ';', and a file that is not AVI gets one row with empty number and policy columns. Rows end
    // in CRLF.
    EXPECT_EQ(csv.out,
              "path,number,policyPassed,policyFailures\r\n"
              "lossless.avi,1,true,\r\nlossless.avi,2,true,\r\n"
              "mpeg4.avi,1,false,r;w\r\nmpeg4.avi,2,false,r;w\r\n"
              "notavi.avi,,,\r\n");
    // The default columns gain the two at the end, only with a policy.
    const ToolRun header = files.Run({"--csv", "--policy", policy, "lossless.avi"});
    // With a policy, the default columns end in formatName followed by the two policy columns.
    EXPECT_NE(header.out.find(",formatName,policyPassed,policyFailures\r\n"), std::string::npos) << header.out;
    EXPECT_EQ(files.Run({"--csv", "lossless.avi"}).out.find("policy"), std::string::npos);
}

// The JUnit report holds one test case per file and is valid against the JUnit schema, with
// text that XML must escape in a rule's name, a path and a value.
TEST(PolicyTest, JunitHasATestCasePerFileAndMatchesTheJunitSchema) {
    const PolicyFiles files;
    // A name with every character XML must escape, holding only a RIFF header of form "AVI ". Like
    // notavi.avi, it must end as an error test case.
    WriteFile(files.Path("a&b <\"c\">.avi"), ByteWriter().Id("RIFF").U32(4).Id("AVI ").bytes());
    const std::string policy = files.Policy(
        "[[rule]]\nname = \"video <is> FFV1 & \\\"lossless\\\"\"\napplies = \"video\"\nfield = \"format.id\"\n"
        "equals = \"ffv1\"\n[[rule]]\nname = \"48 kHz\"\napplies = \"audio\"\nfield = \"samplingRate\"\n"
        "equals = 48000\nseverity = \"warn\"\n");
    const std::string report = files.Path("report.xml");
    const ToolRun run = files.Run({"--junit", report, "--policy", policy, "lossless.avi", "mpeg4.avi", "notavi.avi",
                                   "a&b <\"c\">.avi"});
    // Status 2, from the two files that are not AVI.
    EXPECT_EQ(run.status, 2);
    // xmllint's --schema check against the JUnit XSD must pass.
    const ToolRun check = RunProgram("/usr/bin/xmllint", {"--noout", "--schema", KELVARA_JUNIT_XSD, report});
    EXPECT_EQ(check.status, 0) << check.err;
    // What a CI system counts.
    const ToolRun counts = RunProgram(
        "/usr/bin/xmllint",
        {"--xpath",
         "concat(/testsuites/testsuite/@tests, ' ', /testsuites/testsuite/@failures, ' ', /testsuites/testsuite/@errors, "
         "' ', count(//testcase), ' ', count(//testcase[failure]), ' ', //testcase[failure]/@name, ' | ', "
         "//testcase[failure]/failure/@message, ' | ', //testcase[system-out]/system-out, '| ', "
         "//testcase[error][2]/@name)",
         report});
    // Four test cases, with one failure and two errors. The failing case is mpeg4.avi, and its
    // message is the fail rule's name. The warning is kept as system-out text, and the second
    // error case is the file with the escaped name.
    EXPECT_EQ(counts.out,
              "4 1 2 4 1 mpeg4.avi | video <is> FFV1 & \"lossless\" | WARN 48 kHz (stream 1: samplingRate is 44100)\n"
              "| a&b <\"c\">.avi\n");
}

}  // namespace
