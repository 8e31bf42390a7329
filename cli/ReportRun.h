#pragma once

#include <functional>

#include "cli/CommandLine.h"
#include "inspection/FileOutcome.h"

namespace kelvara::cli {

using inspection::FileOutcome;

// How one file is inspected: InspectFile, or a stand-in in the tests.
using InspectFunction = std::function<FileOutcome(const char* path, bool withFacts)>;

// Inspects every file the command line names, with its jobs, and writes the reports to the
// descriptor `out` and the messages to `err`. Returns the exit status.
int ReportFiles(const CommandLine& line, const InspectFunction& inspect, int out, int err);

// "kelvara-report: PATH: MESSAGE\n" for a failed outcome, "PATH: REASON: MESSAGE" where the
// outcome has a reason, and "PATH: REASON" (or the reason alone where it names the path) where
// the reason is the whole story.
std::string ErrorLine(const char* path, const FileOutcome& outcome);

// "kelvara-report: write error: ..." on `err`; returns the status for it.
int WriteFailed(int err, int error);

}  // namespace kelvara::cli
