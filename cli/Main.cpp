// kelvara-report: the AVI header report on standard output, as text or JSON.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include <unistd.h>

#include "cli/CommandLine.h"
#include "cli/FileOutcome.h"
#include "cli/FileWalk.h"
#include "cli/JsonReport.h"
#include "cli/TextOutput.h"
#include "platform/File.h"
#include "platform/WebModule.h"

namespace kelvara::cli {
namespace {

int WriteFailed() {
    const int error = errno;
    std::string line(kProgramName);
    line += ": write error: ";
    line += std::strerror(error);
    line += '\n';
    WriteAll(STDERR_FILENO, line);
    return kExitWriteError;
}

// A folder that -r could not read: reported like a file that cannot be opened.
FileOutcome UnreadableFolder(int systemError) {
    FileOutcome outcome;
    outcome.status = kStatusCantOpen;
    outcome.message = std::string("cannot read the folder: ") + std::strerror(systemError);
    return outcome;
}

// Streams file by file, one write each, so a long run holds one report at a time.
int ReportAsText(const CommandLine& line, bool color) {
    // With -r the number of files is not known before the end: every report gets its header.
    const bool several = line.files.size() > 1 || line.recursive;
    int worst = kStatusOk;
    bool first = true;
    bool writeFailed = false;
    std::string out;
    auto emit = [&](const std::string& path, const FileOutcome& outcome) {
        if (writeFailed) return;
        out.clear();
        if (several) {
            // As head(1) does it; a report ends in a tab, so its line is closed first.
            if (!first) out += '\n';
            out += "==> ";
            out += ShownPath(path);
            out += " <==\n";
        }
        first = false;
        if (outcome.status == kStatusOk) {
            if (color) {
                AppendStyled(out, outcome.report);
            } else {
                out += outcome.report.PlainText();
            }
            if (line.details) {
                out += '\n';
                out += DetailsText(outcome);
            } else if (several) {
                out += '\n';
            }
        }
        if (!WriteAll(STDOUT_FILENO, out)) {
            writeFailed = true;
            return;
        }
        if (outcome.status != kStatusOk) {
            WriteAll(STDERR_FILENO, ErrorLine(path.c_str(), outcome));
        }
        worst = std::max(worst, outcome.status);
    };
    WalkFiles(
        line.files, line.recursive,
        [&](const std::string& path) { emit(path, InspectFile(path.c_str(), line.details)); },
        [&](const std::string& path, int error) { emit(path, UnreadableFolder(error)); });
    return writeFailed ? WriteFailed() : worst;
}

int ReportAsJson(const CommandLine& line) {
    const JsonReport::Form form = line.jsonLines                                   ? JsonReport::Form::Lines
                                  : line.files.size() > 1 || line.recursive ? JsonReport::Form::Array
                                                                             : JsonReport::Form::Object;
    JsonReport report(form);
    int worst = kStatusOk;
    bool writeFailed = false;
    auto emit = [&](const std::string& path, const FileOutcome& outcome) {
        if (writeFailed) return;
        if (!WriteAll(STDOUT_FILENO, report.Add(path.c_str(), outcome))) {
            writeFailed = true;
            return;
        }
        if (outcome.status != kStatusOk) {
            WriteAll(STDERR_FILENO, ErrorLine(path.c_str(), outcome));
        }
        worst = std::max(worst, outcome.status);
    };
    WalkFiles(
        line.files, line.recursive, [&](const std::string& path) { emit(path, InspectFile(path.c_str(), true)); },
        [&](const std::string& path, int error) { emit(path, UnreadableFolder(error)); });
    if (writeFailed || !WriteAll(STDOUT_FILENO, report.Finish())) {
        return WriteFailed();
    }
    return worst;
}

int Run(int argc, const char* const* argv) {
    const CommandLine line = ParseCommandLine(argc, argv);
    // Before any file is opened. The web module, and libcurl with it, is loaded only when the
    // first web address is opened.
    platform::HttpOptions httpOptions;
    httpOptions.connectTimeout = line.connectTimeout;
    httpOptions.totalTimeout = line.timeout;
    const platform::WebModuleSources webFiles(httpOptions);
    platform::File::SetRemoteSources(&webFiles);
    switch (line.action) {
        case CommandLine::Action::Help:
            return WriteAll(STDOUT_FILENO, HelpText()) ? 0 : WriteFailed();
        case CommandLine::Action::Version:
            return WriteAll(STDOUT_FILENO, VersionText()) ? 0 : WriteFailed();
        case CommandLine::Action::UsageError:
            WriteAll(STDERR_FILENO, UsageErrorText(line.problem));
            return kExitUsage;
        case CommandLine::Action::Inspect:
            break;
    }
    return line.json || line.jsonLines ? ReportAsJson(line) : ReportAsText(line, UseColor(line.color));
}

}  // namespace
}  // namespace kelvara::cli

int main(int argc, char** argv) {
    try {
        return kelvara::cli::Run(argc, argv);
    } catch (const std::bad_alloc&) {
        kelvara::cli::WriteAll(STDERR_FILENO, "kelvara-report: out of memory\n");
    } catch (const std::exception& error) {
        std::string line = "kelvara-report: ";
        line += error.what();
        line += '\n';
        kelvara::cli::WriteAll(STDERR_FILENO, line);
    }
    return kelvara::cli::kStatusFileError;
}
