#pragma once

#include <functional>

#include "cli/CommandLine.h"
#include "cli/FileOutcome.h"

namespace kelvara::cli {

// How one file is inspected: InspectFile, or a stand-in in the tests.
using InspectFunction = std::function<FileOutcome(const char* path, bool withFacts)>;

// Inspects every file the command line names, with its jobs, and writes the reports to the
// descriptor `out` and the messages to `err`. Returns the exit status.
int ReportFiles(const CommandLine& line, const InspectFunction& inspect, int out, int err);

// "kelvara-report: write error: ..." on `err`; returns the status for it.
int WriteFailed(int err, int error);

}  // namespace kelvara::cli
