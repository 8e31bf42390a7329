/*
 * Turns the program's arguments into a CommandLine and writes the texts shown for --help,
 * --version and a wrong command line. getopt_long walks the arguments with files handed back in
 * place, and each option sets a field of the line. A bad value returns at once with the action
 * UsageError and a problem, keeping what was parsed before. Once the walk ends, checks refuse a
 * line with no file operand, with output options that exclude each other, or with a --fields list
 * that does not fit the chosen output. UsageErrorText turns such a problem into the message
 * printed before the usage line.
 */
#include "cli/CommandLine.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <utility>

#include <getopt.h>

#include "inspection/CsvReport.h"
#include "inspection/JsonReport.h"

namespace kelvara::cli {

namespace {

// Shared by the help text and every usage error, so both start with the same line.
constexpr std::string_view kUsageLine = "Usage: kelvara-report [OPTIONS] FILE...\n";

// Seconds with an optional fraction, from a millisecond to a day.
std::optional<std::chrono::milliseconds> ParseSeconds(std::string_view text) {
    double seconds = 0;
    // from_chars must use up the whole text, so '5s' or ' 5' are refused; the negated comparison
    // also refuses NaN, and the upper bound refuses infinity. Rounding is to the nearest
    // millisecond: 2.5 gives 2500.
    const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (text.empty() || problem != std::errc() || end != text.data() + text.size() || !(seconds >= 0.001) ||
        seconds > 86400) {
        return std::nullopt;
    }
    return std::chrono::milliseconds(static_cast<std::int64_t>(seconds * 1000 + 0.5));
}

// Values of the options that have no short form.
enum LongOnly : int {
    // Starting at 256 keeps these values apart from every short option character and from the 1,
    // ':' and '?' that getopt_long itself returns.
    kJson = 256,
    kJsonLines,
    kCsv,
    kDetails,
    kDecoders,
    kColor,
    kFilesFrom,
    kProgress,
    kHelp,
    kVersion,
    kConnectTimeout,
    kTimeout,
    kFields,
    kPolicy,
    kJunit,
};

// Ends with the all-zero entry getopt_long needs; LongName and RefusedLongOption walk the same
// table and skip that entry by its null name.
constexpr option kLongOptions[] = {
    {"json", no_argument, nullptr, kJson},
    {"json-lines", no_argument, nullptr, kJsonLines},
    {"csv", no_argument, nullptr, kCsv},
    {"details", no_argument, nullptr, kDetails},
    {"decoders", no_argument, nullptr, kDecoders},
    {"recursive", no_argument, nullptr, 'r'},
    {"color", optional_argument, nullptr, kColor},
    {"files-from", required_argument, nullptr, kFilesFrom},
    {"null", no_argument, nullptr, '0'},
    {"jobs", required_argument, nullptr, 'j'},
    {"progress", no_argument, nullptr, kProgress},
    {"connect-timeout", required_argument, nullptr, kConnectTimeout},
    {"timeout", required_argument, nullptr, kTimeout},
    {"fields", required_argument, nullptr, kFields},
    {"policy", required_argument, nullptr, kPolicy},
    {"junit", required_argument, nullptr, kJunit},
    {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
};

// '-' first: files come back in place, as option 1, whatever POSIXLY_CORRECT says, so options
// may follow files. ':' next: getopt prints nothing, the messages below are ours.
constexpr char kShortOptions[] = "-:0j:r";

// Keeps the fields parsed so far and marks the line as a usage error carrying the message.
CommandLine Refuse(CommandLine line, std::string problem) {
    line.action = CommandLine::Action::UsageError;
    line.problem = std::move(problem);
    return line;
}

// Maps an option value back to its long spelling for the messages; 'r' gives '--recursive', '0'
// gives '--null', and a value with no long form gives an empty string.
std::string LongName(int value) {
    for (const option& entry : kLongOptions) {
        if (entry.name != nullptr && entry.val == value) return std::string("--") + entry.name;
    }
    return {};
}

// getopt_long says only that a long option was refused; tell an unknown name from an
// ambiguous abbreviation as its own messages would.
std::string RefusedLongOption(std::string_view argument) {
    // The name runs from after the dashes to the '=' or the end: when there is no '=', find gives
    // npos and the length wraps to take the rest. '--col=x' gives 'col'.
    const std::string_view name = argument.substr(2, argument.find('=') - 2);
    std::string possibilities;
    int matches = 0;
    for (const option& entry : kLongOptions) {
        // Every long option that starts with the given name counts: '--j' matches json,
        // json-lines, jobs and junit, so the message lists all four.
        if (entry.name != nullptr && std::string_view(entry.name).substr(0, name.size()) == name) {
            ++matches;
            possibilities += std::string(" '--") + entry.name + "'";
        }
    }
    if (matches > 1) {
        return "option '--" + std::string(name) + "' is ambiguous; possibilities:" + possibilities;
    }
    return "unrecognized option '" + std::string(argument) + "'";
}

std::optional<unsigned> ParseJobs(std::string_view text) {
    // At most four digits keeps the sum from overflowing before the range check; signs, spaces and
    // other characters are refused, while leading zeros pass.
    if (text.empty() || text.size() > 4) return std::nullopt;
    unsigned jobs = 0;
    for (const char digit : text) {
        if (digit < '0' || digit > '9') return std::nullopt;
        jobs = jobs * 10 + static_cast<unsigned>(digit - '0');
    }
    if (jobs < 1 || jobs > kMaxJobs) return std::nullopt;
    return jobs;
}

// Empty pieces are kept, so 'a,,b' gives three names with an empty one between, and an empty list
// gives one empty name; FieldsProblem judges them.
std::vector<std::string> SplitFields(std::string_view text) {
    std::vector<std::string> fields;
    for (std::size_t start = 0;;) {
        const std::size_t comma = text.find(',', start);
        fields.emplace_back(text.substr(start, comma == std::string_view::npos ? text.npos : comma - start));
        if (comma == std::string_view::npos) return fields;
        start = comma + 1;
    }
}

// Why --fields cannot be taken as given, or nothing: every name known, none twice.
std::string FieldsProblem(const CommandLine& line) {
    // By the time this runs, --csv with --json-lines is already refused, so at most one list of
    // names applies.
    if (!line.csv && !line.jsonLines) return "--fields needs --csv or --json-lines";
    std::vector<std::string_view> valid;
    if (line.csv) {
        for (const std::string_view name : inspection::CsvColumnNames()) valid.push_back(name);
    } else {
        for (const std::string& name : inspection::JsonReport::FieldNames()) valid.push_back(name);
    }
    // Names are checked in the order given, and the first unknown or repeated one is reported; a
    // repeat is caught at its second place.
    for (std::size_t i = 0; i < line.fields.size(); ++i) {
        const std::string& field = line.fields[i];
        bool known = false;
        for (const std::string_view name : valid) known = known || name == field;
        if (!known) {
            std::string problem = "unknown field '" + field + "' for " + (line.csv ? "--csv" : "--json-lines") +
                                  "; valid fields are:";
            for (const std::string_view name : valid) problem += " " + std::string(name);
            return problem;
        }
        for (std::size_t j = 0; j < i; ++j) {
            if (line.fields[j] == field) return "field '" + field + "' is named twice in --fields";
        }
    }
    return {};
}

}  // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv) {
    CommandLine line;
    // getopt_long wants a mutable array; it never writes to the strings themselves, and with
    // the files returned in place it does not reorder the array either.
    std::vector<char*> arguments;
    for (int i = 0; i < argc; ++i) arguments.push_back(const_cast<char*>(argv[i]));
    arguments.push_back(nullptr);
    optind = 0;  // a full restart of getopt's state, for each parse
    opterr = 0;
    for (;;) {
        // The argument is captured before getopt_long moves optind past it, so the error cases
        // below can tell a long option from a short one; on the first round optind is still zero,
        // which stands for argv[1].
        const int current = optind < 1 ? 1 : optind;
        const std::string_view argument = current < argc ? argv[current] : "";
        const int value = getopt_long(argc, arguments.data(), kShortOptions, kLongOptions, nullptr);
        if (value == -1) break;
        switch (value) {
            // Each file comes back as option 1 with optarg naming it, so files and options keep
            // their order.
            case 1: line.files.push_back(optarg); break;
            case 'r': line.recursive = true; break;
            case '0': line.nullSeparated = true; break;
            case kJson: line.json = true; break;
            case kJsonLines: line.jsonLines = true; break;
            case kCsv: line.csv = true; break;
            case kDetails: line.details = true; break;
            case kDecoders: line.decoders = true; break;
            case kProgress: line.progress = true; break;
            // File lists add up, one per --files-from, while --fields, --policy and --junit keep
            // only their last value.
            case kFilesFrom: line.fileLists.push_back(optarg); break;
            case kFields: line.fields = SplitFields(optarg); break;
            case kPolicy: line.policy = optarg; break;
            case kJunit: line.junit = optarg; break;
            case 'j': {
                // ParseJobs refuses anything but plain digits in the range, so '-j 0', '-j 2x' and
                // '-j -1' all end here.
                const std::optional<unsigned> jobs = ParseJobs(optarg);
                if (!jobs) {
                    return Refuse(std::move(line), "invalid number of jobs '" + std::string(optarg) +
                                                       "': it must be from 1 to " + std::to_string(kMaxJobs));
                }
                line.jobs = *jobs;
                break;
            }
            case kConnectTimeout:
            case kTimeout: {
                // Both timeouts share one parser and one message; only the name and the field
                // written differ.
                const std::string name = value == kTimeout ? "--timeout" : "--connect-timeout";
                const auto seconds = ParseSeconds(optarg);
                if (!seconds) {
                    return Refuse(std::move(line), "invalid argument '" + std::string(optarg) + "' for '" + name +
                                                       "'; give seconds, from 0.001 to 86400");
                }
                (value == kTimeout ? line.timeout : line.connectTimeout) = *seconds;
                break;
            }
            case kColor: {
                // Without '=', optarg is null and the option means 'always'; an optional argument
                // never takes a separate word, so in '--color auto' the 'auto' becomes a file.
                const std::string_view when = optarg != nullptr ? optarg : "always";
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
                break;
            }
            case kHelp:
            case kVersion:
                // Help and version return at once, so options after them go unchecked and the
                // missing-file check does not apply; an error in an earlier option still wins.
                line.action = value == kHelp ? CommandLine::Action::Help : CommandLine::Action::Version;
                return line;
            case ':':
                // A ':' means a required argument was missing; for a long option optopt holds its
                // value, which is turned back into its name.
                if (argument.substr(0, 2) == "--") {
                    return Refuse(std::move(line), "option '" + LongName(optopt) + "' requires an argument");
                }
                return Refuse(std::move(line), "option requires an argument -- '" +
                                                   std::string(1, static_cast<char>(optopt)) + "'");
            default:
                // For a short option, optopt holds the unknown letter.
                if (argument.substr(0, 2) != "--") {
                    return Refuse(std::move(line),
                                  "invalid option -- '" + std::string(1, static_cast<char>(optopt)) + "'");
                }
                // For a long option, optopt is its value when it was given an argument it does not
                // take, and zero when the name matched nothing or more than one.
                if (optopt != 0) {
                    return Refuse(std::move(line), "option '" + LongName(optopt) + "' doesn't allow an argument");
                }
                return Refuse(std::move(line), RefusedLongOption(argument));
        }
    }
    // getopt_long stops at '--'; what follows are files even when they begin with a dash.
    for (int i = optind; i < argc; ++i) line.files.push_back(argv[i]);  // after "--"
    // A --files-from list counts as an operand here even if it later turns out empty.
    if (line.files.empty() && line.fileLists.empty()) {
        return Refuse(std::move(line), "missing file operand");
    }
    // The checks run in this order, and only the first that fails is reported.
    if (line.csv && (line.json || line.jsonLines)) {
        return Refuse(std::move(line), "--csv and --json or --json-lines exclude each other");
    }
    if (line.csv && line.details) {
        return Refuse(std::move(line), "--csv and --details exclude each other");
    }
    if (line.junit != nullptr && line.policy == nullptr) return Refuse(std::move(line), "--junit needs --policy");
    // With a policy the text output is its verdicts, which have no room for the details.
    if (line.policy != nullptr && line.details && !line.json && !line.jsonLines) {
        return Refuse(std::move(line), "--policy and --details exclude each other without --json or --json-lines");
    }
    if (!line.fields.empty()) {
        // fields is empty only when --fields was never given, since SplitFields always returns at
        // least one name.
        if (std::string problem = FieldsProblem(line); !problem.empty()) return Refuse(std::move(line), std::move(problem));
    }
    return line;
}

// Nothing here is generated from kLongOptions, so a new option needs its own line in this text.
std::string HelpText() {
    std::string text(kUsageLine);
    text +=
        "Report what is inside AVI files, from their RIFF headers alone: the streams,\n"
        "the running time, frame sizes and rates, sampling rates and channels, and the\n"
        "names of their compressions. Frame data is never read and no file is written.\n"
        "\n"
        "      --json           print one JSON document: an object for one FILE, an array\n"
        "                         for several (and always with -r or a list)\n"
        "      --json-lines     print one compact JSON object per file, a line each\n"
        "      --csv            print a CSV table (RFC 4180, UTF-8): a header row, then a\n"
        "                         row per stream with its file's columns, and one row\n"
        "                         for a file without streams or that failed\n"
        "      --fields=LIST    with --csv, only these columns, in this order; with\n"
        "                         --json-lines, only these keys (streams.KEY for a key\n"
        "                         of each stream); LIST is names separated by commas\n"
        "      --details        after each text report, the header facts and the findings\n"
        "      --decoders       per stream, the installed GStreamer and FFmpeg decoders\n"
        "                         that play it, or the Debian packages that would bring\n"
        "                         one (with --json, --json-lines, --csv or --details)\n"
        "  -r, --recursive      inspect every *.avi (any letter case) in the folders\n"
        "                         among the FILEs and below them, sorted by name\n"
        "      --color[=WHEN]   style the report with ANSI escapes; WHEN is 'always'\n"
        "                         (when left out), 'never' or 'auto' (the default: a\n"
        "                         terminal, and NO_COLOR unset or empty)\n"
        "      --files-from=LIST  inspect the paths in LIST too, one a line, after the\n"
        "                         FILEs; '-' reads standard input\n"
        "  -0, --null           the lists end each path with a NUL byte (find -print0)\n"
        "  -j, --jobs=N         inspect N files at once (1 to 256; default 1); the output\n"
        "                         is byte for byte what one job writes\n"
        "      --progress       keep a progress line on standard error, if a terminal\n"
        "      --connect-timeout=SECONDS  for a FILE at a web address (http://,\n"
        "                         https://) or in object storage (s3://BUCKET/KEY), wait\n"
        "                         at most this long for the connection (default 10)\n"
        "      --timeout=SECONDS  for a FILE at a web address, give up on it after this\n"
        "                         long in all (default 30)\n"
        "      --policy=FILE    check every file against the rules in FILE (TOML); the\n"
        "                         text output is then one line per file: PASS, FAIL or\n"
        "                         WARN with the broken rules, or ERROR; JSON and CSV\n"
        "                         give the verdict in 'policy' and policyPassed,\n"
        "                         policyFailures\n"
        "      --junit=FILE     with --policy, write a JUnit XML report to FILE, one\n"
        "                         test case per file\n"
        "      --help           display this help and exit\n"
        "      --version        output version information and exit\n"
        "\n"
        "Exit status, for several FILEs the highest of theirs:\n"
        "  0   the report was written\n"
        "  1   Can't open the AVI file!, a file list could not be read or had an empty\n"
        "      entry, or no file found\n"
        "  2   The file isn't the AVI file!\n"
        "  3   The file is corrupted!\n"
        "  4   The file can't be read!: a read error, a size that points before the start\n"
        "      of the file, no memory, or a web address that used up its budget\n"
        "  5   a file broke a rule of the --policy (and none had 1 to 4)\n"
        " 64   a wrong option, no FILE, or a policy that cannot be used\n"
        " 74   standard output or the --junit report could not be written\n"
        "\n"
        "Examples:\n"
        "  kelvara-report clip.avi                 the report of one file\n"
        "  kelvara-report -r --json-lines /share   one JSON line per *.avi below /share\n"

        "\n"
        "The manual page kelvara-report(1) gives the JSON keys, the findings, and how\n"
        "files on web servers and file lists are read.\n";
    return text;
}

// The program name, a space and the version the build defines, on one line.
std::string VersionText() {
    std::string text(kProgramName);
    text += ' ';
    text += KELVARA_VERSION;
    text += '\n';
    return text;
}

// The problem follows the program name, then come the usage line and a pointer to --help, each
// ending in a newline.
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
