/*
 * Sorts the command line, in one pass and before the toolkit starts, into the files to show, the
 * arguments to hand on to the toolkit, and the program's own action. A mistake returns at once as
 * Usage with a one-line error, dropping what was gathered so far. The text builders below supply
 * what is printed for each action.
 */
#include "app/CommandLine.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "app/Resources.h"

namespace kelvara::app {

namespace {

// The options that the toolkit (and its X11 back end) takes from the command line. It accepts
// each with one dash or two.
constexpr std::array<std::string_view, 14> kToolkitOptionsWithValue{
    "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "qwindowicon", "qwindowtitle",
    "session", "display", "geometry", "style", "stylesheet", "name", "title"};
constexpr std::array<std::string_view, 5> kToolkitFlags{"reverse", "widgetcount", "testability", "nograb", "dograb"};
// These also come as -option=value.
constexpr std::array<std::string_view, 3> kToolkitJoinedOptions{"style", "stylesheet", "qmljsdebugger"};

// A linear search; the lists hold at most 14 names.
template <std::size_t N>
bool Contains(const std::array<std::string_view, N>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

CommandLine Mistake(std::string error) {
    CommandLine line;
    line.action = CommandLine::Action::Usage;
    line.error = std::move(error);
    return line;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    // The toolkit wants a program name first, so an empty list still gets one.
    line.toolkitArguments.push_back(arguments.empty() ? std::string("kelvara") : arguments.front());
    bool optionsEnded = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // A lone "-" is a file name, as for any tool that takes files.
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            line.files.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        // Help outranks Version in either order: "--version --help" and "--help --version" both
        // give Help. Parsing goes on, so a bad option later still ends in Usage.
        if (argument == "--help" || argument == "-h") {
            line.action = CommandLine::Action::Help;
            continue;
        }
        if (argument == "--version") {
            if (line.action != CommandLine::Action::Help) line.action = CommandLine::Action::Version;
            continue;
        }
        std::string_view name(argument);
        // One or two dashes come off: "--style=Fusion" gives "style=Fusion", passed on whole as a
        // joined option; "-display :1" gives "display", which takes ":1" along with it.
        name.remove_prefix(name.starts_with("--") ? 2 : 1);
        const std::size_t equals = name.find('=');
        if (equals != std::string_view::npos && Contains(kToolkitJoinedOptions, name.substr(0, equals))) {
            line.toolkitArguments.push_back(argument);
        } else if (Contains(kToolkitFlags, name)) {
            line.toolkitArguments.push_back(argument);
        } else if (Contains(kToolkitOptionsWithValue, name)) {
            // An option that wants a value but is the last argument, as a final "-display", is a
            // mistake rather than taking nothing.
            if (i + 1 >= arguments.size()) {
                return Mistake("option '" + argument + "' requires an argument");
            }
            line.toolkitArguments.push_back(argument);
            line.toolkitArguments.push_back(arguments[++i]);
        } else {
            // "--foo" gives "unrecognized option '--foo'"; "-xy" gives "invalid option -- 'xy'",
            // the letters not being split.
            return Mistake(argument.starts_with("--") ? "unrecognized option '" + argument + "'"
                                                     : "invalid option -- '" + argument.substr(1) + "'");
        }
    }
    return line;
}

// The help text carries kMaxWindowsAtOnce and kHomePage, so it follows them when they change.
std::string HelpText(const std::string& program) {
    return "Usage: " + program +
           " [OPTION]... [FILE]...\n"
           "Show what is inside AVI video files, read from their headers alone.\n"
           "\n"
           "Each FILE opens in a window of its own, with its report; at most " +
           std::to_string(kMaxWindowsAtOnce) +
           " windows\n"
           "open at once, and the files past those are named on standard error. A FILE that\n"
           "is a folder opens the folder window: a row for each stream of every AVI file\n"
           "below it. Without FILE the window opens empty: choose \"Open AVI File\", or drop\n"
           "a file on the window (a folder, or several files, opens the folder window).\n"
           "\n"
           "  -h, --help     display this help and exit\n"
           "      --version  output version information and exit\n"
           "      --         end the options: every argument after it is a FILE\n"
           "\n"
           "The toolkit's own options, such as -platform NAME, -display DISPLAY or -style NAME,\n"
           "are passed on to it.\n"
           "\n"
           "Exit status: 0 once the last window closes; 64 for a command line that is not\n"
           "understood. A FILE that cannot be shown gets a message in its window.\n"
           "\n"
           "For many files at once, or for scripts, use kelvara-report.\n"
           "Home page: <" +
           std::string(kHomePage) + ">\n";
}

std::string VersionText(const std::string& program) {
    return program + " " + std::string(kVersion) +
           "\n"
           "Copyright (C) 2026 the Kelvara authors.\n"
           "License: MIT <https://opensource.org/licenses/MIT>.\n"
           "This is free software: you are free to change and redistribute it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
}

// Two lines for after an error message, the second pointing to --help.
std::string UsageHint(const std::string& program) {
    return "Usage: " + program + " [OPTION]... [FILE]...\nTry '" + program + " --help' for more information.\n";
}

}  // namespace kelvara::app
