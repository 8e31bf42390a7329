#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace kelvara::cli {

inline constexpr std::string_view kProgramName = "kelvara-report";

// Exit statuses beyond the per-file ones (0 to 4): a policy broken (where no file failed
// worse), and sysexits' EX_USAGE and EX_IOERR.
inline constexpr int kExitPolicyFailed = 5;
inline constexpr int kExitUsage = 64;
inline constexpr int kExitWriteError = 74;

// More workers than this gain nothing and only cost threads.
inline constexpr unsigned kMaxJobs = 256;

enum class ColorMode { Auto, Always, Never };

struct CommandLine {
    enum class Action { Inspect, Help, Version, UsageError };

    Action action = Action::Inspect;
    bool json = false;
    bool jsonLines = false;  // one compact object per file, a line each
    bool csv = false;        // a table: a header row, then a row per stream
    bool details = false;    // the header facts and findings after each text report
    bool decoders = false;   // with JSON or --details: which installed decoders play each stream
    bool recursive = false;  // folders among the FILEs: every *.avi below them
    ColorMode color = ColorMode::Auto;
    // For files at web addresses, per file.
    std::chrono::milliseconds connectTimeout{10'000};
    std::chrono::milliseconds timeout{30'000};
    std::vector<const char*> files;      // as given, in order
    std::vector<const char*> fileLists;  // --files-from, in order; "-" is standard input
    bool nullSeparated = false;          // the lists end each path with NUL, not newline
    unsigned jobs = 1;                   // files inspected at once
    bool progress = false;               // a progress line on standard error, if a terminal
    std::vector<std::string> fields;     // --fields: the CSV's columns or the JSON lines' keys, in order
    const char* policy = nullptr;        // --policy: a TOML file of rules each file is checked against
    const char* junit = nullptr;         // --junit: where the policy's JUnit XML report goes
    std::string problem;             // what was wrong, for UsageError
};

// GNU-style, through getopt_long: options and files may mix, short options combine (-rj4),
// a value follows its option or comes after '=', long options may be shortened while
// unambiguous, "--" ends the options, "-" alone is a file, and --help or --version take
// effect where they stand.
CommandLine ParseCommandLine(int argc, const char* const* argv);

std::string HelpText();
std::string VersionText();
std::string UsageErrorText(std::string_view problem);

}  // namespace kelvara::cli
