/*
 * Runs one inspection and turns how it ended into a FileOutcome. A thrown exception becomes status
 * 4, and the first message the report code shows picks a status by its text. Otherwise the
 * collected facts are kept beside the report. ErrorLine formats a failed outcome for standard
 * error.
 */
#include "cli/FileOutcome.h"

#include <exception>
#include <new>
#include <string_view>
#include <utility>

#include "cli/CommandLine.h"
#include "facts/FactsCollector.h"
#include "platform/FileException.h"
#include "report/OpenAviFile.h"

namespace kelvara::cli {

namespace {

// Keeps only the first message shown and drops its caption and icon.
class RecordingSink final : public MessageSink {
public:
    void ShowMessage(std::string_view text, std::string_view /*caption*/, MessageIcon /*icon*/) override {
        if (!message) {
            message.emplace(text);
        }
    }

    std::optional<std::string> message;
};

// The text must equal one of the three fixed messages exactly; any other text counts as a file
// error.
int StatusOf(std::string_view message) {
    if (message == kCantOpenMessage) return kStatusCantOpen;
    if (message == kNotAviMessage) return kStatusNotAvi;
    if (message == kCorruptedMessage) return kStatusCorrupted;
    return kStatusFileError;
}

}  // namespace

FileOutcome InspectFile(const char* path, bool withRecords) {
    FileOutcome outcome;
    RecordingSink sink;
    facts::FactsCollector collector;
    try {
        // The collector is passed only when records are asked for, so without them facts stays
        // empty.
        OpenAviFile(path, outcome.report, sink, kProgramName, withRecords ? &collector : nullptr);
    } catch (const platform::FileException& error) {
        outcome.status = kStatusFileError;
        outcome.message = error.what();
        // The text of this exception already names the path, so ErrorLine leaves the path out.
        outcome.messageNamesPath = true;
        return outcome;
    } catch (const std::bad_alloc&) {
        outcome.status = kStatusFileError;
        outcome.message = "out of memory";
        return outcome;
    } catch (const std::exception& error) {
        outcome.status = kStatusFileError;
        outcome.message = error.what();
        return outcome;
    }
    // A shown message means failure, even though OpenAviFile returned normally.
    if (sink.message) {
        outcome.status = StatusOf(*sink.message);
        outcome.message = std::move(*sink.message);
        return outcome;
    }
    outcome.facts = std::move(collector.facts);
    return outcome;
}

std::string ErrorLine(const char* path, const FileOutcome& outcome) {
    std::string line(kProgramName);
    line += ": ";
    if (!outcome.messageNamesPath) {
        line += path;
        line += ": ";
    }
    line += outcome.message;
    line += '\n';
    return line;
}

}  // namespace kelvara::cli
