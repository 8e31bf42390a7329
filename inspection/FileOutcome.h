#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "decoders/StreamDecoders.h"
#include "facts/FileFacts.h"
#include "inspection/Outcome.h"
#include "platform/ByteSource.h"
#include "report/RichTextDocument.h"

// One inspection of one file, as every surface shows it: the outcome, the report, the facts, the
// decoders. The text report, the JSON, the CSV, --details, the C API and the Python module are
// renderings of this value.
namespace kelvara::inspection {

struct FileOutcome {
    Outcome outcome = Outcome::Ok;
    std::string message;           // the fixed text of its outcome; empty on success
    std::string reason;            // the details: the system's or the server's words, the error
    bool reasonNamesPath = false;  // the reason already quotes the path
    bool reasonAlone = false;      // standard error gives the reason without the message
    // Standard error's line keeps to what it always said: where a walk stopped (not AVI,
    // corrupted) is given by the data forms and the library only.
    bool reasonOnErrorLine = true;
    std::optional<std::uint64_t> fileSize;  // bytes, where the file was opened and sized
    RichTextDocument report;       // the finished report, on success
    // On success: the records and the header bytes behind them always; what the depth walk read
    // beyond the stream lists only when the facts were asked for.
    std::optional<facts::FileFacts> facts;
    bool withFacts = false;        // the facts were asked for, so the JSON gives them
    // With --decoders: one answer per record of the facts, none for a stream without a format.
    std::vector<std::optional<decoders::StreamDecoders>> decoders;

    int Status() const { return Describe(outcome).exitStatus; }
    bool Ok() const { return outcome == Outcome::Ok; }
};

// A read error for `reason`: a file error, no memory.
FileOutcome FileErrorOutcome(std::string reason, bool reasonNamesPath);

// The outcome's kind for scripts: ok, cant-open, not-avi, corrupted or read-error.
inline std::string_view OutcomeCode(Outcome outcome) { return Describe(outcome).code; }

// One inspection of `path`, as given; never throws for anything the file does.
FileOutcome InspectFile(const char* path, bool withFacts);
// The same over bytes from elsewhere; `name` stands for the path in messages.
FileOutcome InspectSource(std::unique_ptr<platform::ByteSource> source, const char* name, bool withFacts);

// Asks `lookup` about every stream of a successful outcome with facts.
void AddDecoders(FileOutcome& outcome, const decoders::DecoderLookup& lookup);

// The streams that need a decoder which neither family has: ("no-decoder", sentence) each, in
// stream order, for the findings after the header facts' own.
std::vector<std::pair<std::string, std::string>> NoDecoderFindings(const FileOutcome& outcome);

// A folder that a recursive walk could not read: reported like a file that cannot be opened,
// with the reason alone (the system's words for `systemError` where `reason` is empty).
FileOutcome UnreadableFolderOutcome(int systemError, const std::string& reason);

// The path as it may be shown: a web address without its user name and password.
std::string ShownPath(const std::string& path);

}  // namespace kelvara::inspection
