// kelvara-report: the AVI header report on standard output, as text or JSON.
#include <cerrno>
#include <exception>
#include <new>
#include <string>

#include <unistd.h>

#include "cli/CommandLine.h"
#include "inspection/FileOutcome.h"
#include "cli/ReportRun.h"
#include "cli/TextOutput.h"
#include "platform/File.h"
#include "platform/WebModule.h"

namespace kelvara::cli {
namespace {

int Run(int argc, const char* const* argv) {
    const CommandLine line = ParseCommandLine(argc, argv);
    // Before any file is opened. The web module, and libcurl with it, is loaded only when the
    // first web address is opened, in whichever thread that is, once.
    platform::HttpOptions httpOptions;
    httpOptions.connectTimeout = line.connectTimeout;
    httpOptions.totalTimeout = line.timeout;
    const platform::WebModuleSources webFiles(httpOptions);
    platform::File::SetRemoteSources(&webFiles);
    // Loaded, with GStreamer's registry, at the first stream asked about.
    const decoders::DecoderLookup decoderLookup;
    switch (line.action) {
        case CommandLine::Action::Help:
            return WriteAll(STDOUT_FILENO, HelpText()) ? 0 : WriteFailed(STDERR_FILENO, errno);
        case CommandLine::Action::Version:
            return WriteAll(STDOUT_FILENO, VersionText()) ? 0 : WriteFailed(STDERR_FILENO, errno);
        case CommandLine::Action::UsageError:
            WriteAll(STDERR_FILENO, UsageErrorText(line.problem));
            return kExitUsage;
        case CommandLine::Action::Inspect:
            break;
    }
    // The text report has no place for the answer.
    const bool showDecoders = line.decoders && (line.json || line.jsonLines || line.csv || line.details);
    const InspectFunction inspect = [&](const char* path, bool withFacts) {
        FileOutcome outcome = inspection::InspectFile(path, withFacts);
        if (showDecoders) inspection::AddDecoders(outcome, decoderLookup);
        return outcome;
    };
    return ReportFiles(line, inspect, STDOUT_FILENO, STDERR_FILENO);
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
    return kelvara::inspection::Describe(kelvara::inspection::Outcome::ReadError).exitStatus;
}
