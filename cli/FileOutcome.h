#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "decoders/StreamDecoders.h"
#include "facts/FileFacts.h"
#include "platform/ByteSource.h"
#include "report/RichTextDocument.h"

namespace kelvara::cli {

// Per-file exit statuses; several files end with the highest.
inline constexpr int kStatusOk = 0;
inline constexpr int kStatusCantOpen = 1;
inline constexpr int kStatusNotAvi = 2;
inline constexpr int kStatusCorrupted = 3;
inline constexpr int kStatusFileError = 4;  // read error, seek before the start, no memory

// The fixed text of status 4, beside the three messages of statuses 1 to 3.
inline constexpr std::string_view kReadErrorMessage = "The file can't be read!";

struct FileOutcome {
    int status = kStatusOk;
    std::string message;           // the fixed text of its status; empty on success
    std::string reason;            // the details: the system's or the server's words, the error
    bool reasonNamesPath = false;  // the reason already quotes the path
    bool reasonAlone = false;      // standard error gives the reason without the message
    RichTextDocument report;       // the finished report, on success
    std::optional<facts::FileFacts> facts;  // on success, when asked for
    // With --decoders: one answer per record of the facts, none for a stream without a format.
    std::vector<std::optional<decoders::StreamDecoders>> decoders;
};

// Status 4 for `reason`: a file error, no memory.
FileOutcome FileErrorOutcome(std::string reason, bool reasonNamesPath);

// The outcome's kind for scripts: ok, cant-open, not-avi, corrupted or read-error.
std::string_view OutcomeCode(int status);

// One inspection of `path`, as given; never throws for anything the file does.
FileOutcome InspectFile(const char* path, bool withFacts);
// The same over bytes from elsewhere; `name` stands for the path in messages.
FileOutcome InspectSource(std::unique_ptr<platform::ByteSource> source, const char* name, bool withFacts);

// Asks `lookup` about every stream of a successful outcome with facts.
void AddDecoders(FileOutcome& outcome, const decoders::DecoderLookup& lookup);

// The path as it may be shown: a web address without its user name and password.
std::string ShownPath(const std::string& path);

// "kelvara-report: PATH: MESSAGE\n" for a failed outcome, "PATH: REASON: MESSAGE" where the
// outcome has a reason, and "PATH: REASON" (or the reason alone where it names the path) where
// the reason is the whole story.
std::string ErrorLine(const char* path, const FileOutcome& outcome);

}  // namespace kelvara::cli
