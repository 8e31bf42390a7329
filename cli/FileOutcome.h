#pragma once

#include <optional>
#include <string>
#include <vector>

#include "decoders/StreamDecoders.h"
#include "facts/FileFacts.h"
#include "report/RichTextDocument.h"

namespace kelvara::cli {

// Per-file exit statuses; several files end with the highest.
inline constexpr int kStatusOk = 0;
inline constexpr int kStatusCantOpen = 1;
inline constexpr int kStatusNotAvi = 2;
inline constexpr int kStatusCorrupted = 3;
inline constexpr int kStatusFileError = 4;  // read error, seek before the start, no memory

struct FileOutcome {
    int status = kStatusOk;
    std::string message;            // why it failed; empty on success
    std::string reason;             // for a file at a web address, what went wrong with the server
    bool messageNamesPath = false;  // the message already quotes the path
    RichTextDocument report;        // the finished report, on success
    std::optional<facts::FileFacts> facts;  // on success, when asked for
    // With --decoders: one answer per record of the facts, none for a stream without a format.
    std::vector<std::optional<decoders::StreamDecoders>> decoders;
};

// One inspection of `path`, as given; never throws for anything the file does.
FileOutcome InspectFile(const char* path, bool withFacts);

// Asks `lookup` about every stream of a successful outcome with facts.
void AddDecoders(FileOutcome& outcome, const decoders::DecoderLookup& lookup);

// The path as it may be shown: a web address without its user name and password.
std::string ShownPath(const std::string& path);

// "kelvara-report: PATH: MESSAGE\n" for a failed outcome, or "PATH: REASON: MESSAGE" where the
// outcome has a reason.
std::string ErrorLine(const char* path, const FileOutcome& outcome);

}  // namespace kelvara::cli
