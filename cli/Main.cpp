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
#include "cli/JsonReport.h"
#include "cli/TextOutput.h"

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

// Streams file by file, one write each, so a long run holds one report at a time.
int ReportAsText(const std::vector<const char*>& files, bool color) {
    const bool several = files.size() > 1;
    int worst = kStatusOk;
    std::string out;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const char* path = files[i];
        const FileOutcome outcome = InspectFile(path, false);
        out.clear();
        if (several) {
            // As head(1) does it; a report ends in a tab, so its line is closed first.
            if (i > 0) out += '\n';
            out += "==> ";
            out += path;
            out += " <==\n";
        }
        if (outcome.status == kStatusOk) {
            if (color) {
                AppendStyled(out, outcome.report);
            } else {
                out += outcome.report.PlainText();
            }
            if (several) out += '\n';
        }
        if (!WriteAll(STDOUT_FILENO, out)) {
            return WriteFailed();
        }
        if (outcome.status != kStatusOk) {
            WriteAll(STDERR_FILENO, ErrorLine(path, outcome));
        }
        worst = std::max(worst, outcome.status);
    }
    return worst;
}

int ReportAsJson(const std::vector<const char*>& files) {
    JsonReport report(files.size() > 1);
    int worst = kStatusOk;
    for (const char* path : files) {
        const FileOutcome outcome = InspectFile(path, true);
        report.Add(path, outcome);
        if (outcome.status != kStatusOk) {
            WriteAll(STDERR_FILENO, ErrorLine(path, outcome));
        }
        worst = std::max(worst, outcome.status);
    }
    if (!WriteAll(STDOUT_FILENO, report.Dump())) {
        return WriteFailed();
    }
    return worst;
}

int Run(int argc, const char* const* argv) {
    const CommandLine line = ParseCommandLine(argc, argv);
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
    return line.json ? ReportAsJson(line.files) : ReportAsText(line.files, UseColor(line.color));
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
