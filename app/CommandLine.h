#pragma once

#include <string>
#include <vector>

// What `kelvara` was asked to do: its own options, the toolkit's options to pass on, and the
// files to show. Parsed before the toolkit starts, so that --help, --version and a mistyped
// option never need a display.
namespace kelvara::app {

// Exit status for a command line that is not understood (the BSD EX_USAGE).
inline constexpr int kExitUsage = 64;

// How many windows one command line, or one drop, opens at once; see the manual page.
inline constexpr std::size_t kMaxWindowsAtOnce = 16;

struct CommandLine {
    enum class Action { Run, Help, Version, Usage };
    Action action = Action::Run;
    // The program's name followed by the toolkit's own options with their values, in order.
    std::vector<std::string> toolkitArguments;
    // The paths exactly as given.
    std::vector<std::string> files;
    // For Usage: what was wrong, one line.
    std::string error;
};

CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

std::string HelpText(const std::string& program);
std::string VersionText(const std::string& program);
// The lines that follow an error on standard error.
std::string UsageHint(const std::string& program);

}  // namespace kelvara::app
