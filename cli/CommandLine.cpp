#include "cli/CommandLine.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <utility>

namespace kelvara::cli {

namespace {

constexpr std::string_view kUsageLine = "Usage: kelvara-report [OPTIONS] FILE...\n";

// Seconds with an optional fraction, from a millisecond to a day.
std::optional<std::chrono::milliseconds> ParseSeconds(std::string_view text) {
    double seconds = 0;
    const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (text.empty() || problem != std::errc() || end != text.data() + text.size() || !(seconds >= 0.001) ||
        seconds > 86400) {
        return std::nullopt;
    }
    return std::chrono::milliseconds(static_cast<std::int64_t>(seconds * 1000 + 0.5));
}

CommandLine Refuse(CommandLine line, std::string problem) {
    line.action = CommandLine::Action::UsageError;
    line.problem = std::move(problem);
    return line;
}

}  // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv) {
    CommandLine line;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            line.files.push_back(argv[i]);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (argument == "-r") {
            line.recursive = true;
            continue;
        }
        if (argument[1] != '-') {
            return Refuse(std::move(line), "invalid option -- '" + std::string(1, argument[1]) + "'");
        }
        const std::size_t equals = argument.find('=');
        const std::string_view name = argument.substr(0, equals);
        const bool hasValue = equals != std::string_view::npos;
        if (name == "--color") {
            const std::string_view when = hasValue ? argument.substr(equals + 1) : "always";
            if (when == "always") {
                line.color = ColorMode::Always;
            } else if (when == "never") {
                line.color = ColorMode::Never;
            } else if (when == "auto") {
                line.color = ColorMode::Auto;
            } else {
                return Refuse(std::move(line), "invalid argument '" + std::string(when) +
                                                   "' for '--color'; valid arguments are 'auto', "
                                                   "'always' and 'never'");
            }
            continue;
        }
        if (name == "--connect-timeout" || name == "--timeout") {
            if (!hasValue) {
                return Refuse(std::move(line), "option '" + std::string(name) + "' requires an argument");
            }
            const auto value = ParseSeconds(argument.substr(equals + 1));
            if (!value) {
                return Refuse(std::move(line), "invalid argument '" + std::string(argument.substr(equals + 1)) +
                                                   "' for '" + std::string(name) +
                                                   "'; give seconds, from 0.001 to 86400");
            }
            (name == "--timeout" ? line.timeout : line.connectTimeout) = *value;
            continue;
        }
        if (name != "--json" && name != "--json-lines" && name != "--details" && name != "--recursive" &&
            name != "--help" && name != "--version") {
            return Refuse(std::move(line), "unrecognized option '" + std::string(argument) + "'");
        }
        if (hasValue) {
            return Refuse(std::move(line), "option '" + std::string(name) + "' doesn't allow an argument");
        }
        if (name == "--json") {
            line.json = true;
        } else if (name == "--json-lines") {
            line.jsonLines = true;
        } else if (name == "--details") {
            line.details = true;
        } else if (name == "--recursive") {
            line.recursive = true;
        } else {
            line.action = name == "--help" ? CommandLine::Action::Help : CommandLine::Action::Version;
            return line;
        }
    }
    if (line.files.empty()) {
        return Refuse(std::move(line), "missing file operand");
    }
    return line;
}

std::string HelpText() {
    std::string text(kUsageLine);
    text +=
        "Report what is inside AVI files, from their RIFF headers alone: the number of streams,\n"
        "the running time, and per stream its frame size and rate or its sampling rate and\n"
        "channels, with the name and company of its compression. Frame data is never read and\n"
        "no file is ever written.\n"
        "\n"
        "      --json           print one JSON document: an object for one FILE, an array\n"
        "                         for several (and always with -r), written file by file\n"
        "      --json-lines     print one compact JSON object per file, a line each, as\n"
        "                         each file is done\n"
        "      --details        after each text report, the header facts and the findings\n"
        "  -r, --recursive      inspect every file whose name ends in .avi (in any letter\n"
        "                         case) in the folders among the FILEs and below them,\n"
        "                         sorted by name; symbolic links to folders are not followed\n"
        "      --color[=WHEN]   style the report with ANSI escapes; WHEN is 'always' (the\n"
        "                         default when it is left out), 'never' or 'auto'\n"
        "      --connect-timeout=SECONDS  for a FILE at a web address, wait at most\n"
        "                         this long for the connection (default 10)\n"
        "      --timeout=SECONDS  for a FILE at a web address, give up on it after\n"
        "                         this long in all (default 30)\n"
        "      --help           display this help and exit\n"
        "      --version        output version information and exit\n"
        "\n"
        "Without --color the colouring is 'auto': on when standard output is a terminal and\n"
        "NO_COLOR is unset or empty. With several FILEs each report is preceded by a line\n"
        "'==> FILE <==', and a blank line separates one file from the next. Failures go to\n"
        "standard error. The JSON forms add the header facts (mainHeader; per stream\n"
        "streamHeader, bitmapHeader or waveFormat, durationSeconds, name,\n"
        "superIndexEntries, and videoProperties or bitRate and variableBitRate; openDml,\n"
        "index, info and fileBitRate) and findings, where the headers contradict each\n"
        "other or the report; the manual page lists them. For these facts a few chunk\n"
        "headers after the header list are read too (INFO, idx1, the AVIX chain), but\n"
        "nothing that takes what is read of a file past 16 KiB.\n"
        "\n"
        "A FILE that starts with http:// or https:// is read from the server with range\n"
        "requests: usually one request of 32 KiB, never the whole file. TLS certificates\n"
        "are verified, up to 5 redirects are followed, and the proxy variables (http_proxy,\n"
        "https_proxy, no_proxy) are honoured. A user name and password in the address are\n"
        "never shown. A file the server cannot give is 'Can't open the AVI file!', with the\n"
        "reason before it; -r does not apply to web addresses.\n"
        "\n"
        "Exit status, for several FILEs the highest of theirs:\n"
        "  0   the report was written\n"
        "  1   Can't open the AVI file!\n"
        "  2   The file isn't the AVI file!\n"
        "  3   The file is corrupted!\n"
        "  4   a read error, a size that points before the start of the file, no memory,\n"
        "      or a file at a web address that used up its budget of requests\n"
        " 64   a wrong option or no FILE\n"
        " 74   standard output could not be written\n";
    return text;
}

std::string VersionText() {
    std::string text(kProgramName);
    text += ' ';
    text += KELVARA_VERSION;
    text += '\n';
    return text;
}

std::string UsageErrorText(std::string_view problem) {
    std::string text(kProgramName);
    text += ": ";
    text += problem;
    text += '\n';
    text += kUsageLine;
    text += "Try 'kelvara-report --help' for more information.\n";
    return text;
}

}  // namespace kelvara::cli
