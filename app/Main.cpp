/*
 * Turns the command line into one action. Help and version text go to standard output, and a usage
 * error goes to standard error with its own exit code. A run passes only the toolkit's options to
 * InspectorApp and the files to open separately, then starts it.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/FolderScan.h"

namespace {

// True only when every byte was written and the flush succeeded, so help or version text that
// cannot be printed exits with 1.
bool Print(std::FILE* stream, const std::string& text) {
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size() && std::fflush(stream) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    using kelvara::app::CommandLine;
    const std::vector<std::string> arguments(argv, argv + argc);
    const CommandLine line = kelvara::app::ParseCommandLine(arguments);
    const std::string program = "kelvara";
    switch (line.action) {
        case CommandLine::Action::Help:
            return Print(stdout, kelvara::app::HelpText(program)) ? 0 : 1;
        case CommandLine::Action::Version:
            return Print(stdout, kelvara::app::VersionText(program)) ? 0 : 1;
        case CommandLine::Action::Usage:
            Print(stderr, program + ": " + line.error + "\n" + kelvara::app::UsageHint(program));
            return kelvara::app::kExitUsage;
        case CommandLine::Action::Run:
            break;
    }
    // The toolkit sees only its own options, so that no file name is ever taken for one.
    std::vector<std::string> toolkitArguments = line.toolkitArguments;
    // These pointers point into toolkitArguments, which must outlive the app. The trailing null
    // ends the list as a C argv does.
    std::vector<char*> toolkitArgv;
    for (std::string& argument : toolkitArguments) toolkitArgv.push_back(argument.data());
    toolkitArgv.push_back(nullptr);
    int toolkitArgc = static_cast<int>(toolkitArguments.size());

    kelvara::app::InspectorApp app(toolkitArgc, toolkitArgv.data());
    app.SetFilesToOpen(line.files);
    app.InitInstance();
    kelvara::app::FolderScan::WaitForDetached();
    return 0;
}
