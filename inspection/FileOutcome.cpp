/*
 * Runs an AVI inspection, by path or over a byte source, and gathers what it gives into a
 * FileOutcome. Inspect wires together three helpers: a RecordingSink that keeps the first message,
 * an OutcomeObserver that forwards stream events to a FactsCollector and records why an open
 * failed, and the collector, whose depth reading follows withFacts. Exceptions thrown by the open
 * become read-error outcomes. Other helpers append one decoder answer per stream, build outcomes
 * for errors and unreadable folders, list no-decoder findings and mask credentials in shown paths.
 */
#include "inspection/FileOutcome.h"

#include <exception>
#include <new>
#include <string_view>
#include <utility>

#include "facts/FactsCollector.h"
#include "platform/FileException.h"
#include "platform/WebAddress.h"
#include "report/OpenAviFile.h"

namespace kelvara::inspection {

namespace {

class RecordingSink final : public MessageSink {
public:
    // Only the first message is kept and later ones are ignored; the caption and icon are dropped.
    void ShowMessage(std::string_view text, std::string_view /*caption*/, MessageIcon /*icon*/) override {
        if (!message) {
            message.emplace(text);
        }
    }

    std::optional<std::string> message;
};

// Passes the facts on when they are wanted, and keeps why an open failed either way.
class OutcomeObserver final : public InspectionObserver {
public:
    explicit OutcomeObserver(facts::FactsCollector* collector) : collector_(collector) {}

    // The reason as text (a server's) or else the system's words for its errno.
    void OnOpenFailed(const platform::FileException& error) override {
        // Text from the exception itself wins; otherwise the system's wording for a nonzero errno
        // is used; otherwise the reason stays empty.
        openFailure = !error.reason().empty() ? error.reason()
                      : error.systemError() != 0 ? platform::SystemErrorText(error.systemError())
                                                 : std::string();
    }
    // The file's length is kept here so that an outcome that failed can still report a size.
    void OnWalkStopped(const AviHeaderReader& reader) override {
        walkStop = reader.StopReason();
        fileSize = reader.GetLength();
    }
    void OnStreamsRead(const AviHeaderReader& reader, std::int32_t count, const StreamInfo* streams,
                       const StreamInfo* timeStream) override {
        // Events are forwarded only when a collector was given; the failure fields above are
        // filled either way.
        if (collector_ != nullptr) collector_->OnStreamsRead(reader, count, streams, timeStream);
    }
    void ReadPastStreamLists(AviHeaderReader& reader) override {
        if (collector_ != nullptr) collector_->ReadPastStreamLists(reader);
    }

    std::string openFailure;
    std::string walkStop;  // where a walk that found no AVI or a damaged one stopped
    std::optional<std::uint64_t> fileSize;

private:
    facts::FactsCollector* collector_;
};

// Runs `open` (an inspection by path or over a source) and makes its outcome.
template <class Open>
FileOutcome Inspect(const Open& open, bool withFacts) {
    FileOutcome outcome;
    RecordingSink sink;
    facts::FactsCollector collector;
    // Depth facts are read only when they were asked for.
    collector.readDepth = withFacts;
    OutcomeObserver observer(&collector);
    InspectionOutcome result = InspectionOutcome::Ok;
    try {
        result = open(outcome.report, sink, observer);
    } catch (const platform::FileException& error) {
        return FileErrorOutcome(error.what(), true);
    } catch (const std::bad_alloc&) {
        return FileErrorOutcome("out of memory", false);
    } catch (const std::exception& error) {
        return FileErrorOutcome(error.what(), false);
    }
    outcome.outcome = result;
    // When a walk stopped, its reason replaces the open failure and is kept off the error line;
    // the first message the sink got becomes the outcome's message.
    if (result != Outcome::Ok) {
        outcome.message = sink.message.value_or(std::string());
        outcome.reason = std::move(observer.openFailure);
        if (!observer.walkStop.empty()) {
            outcome.reason = std::move(observer.walkStop);
            outcome.reasonOnErrorLine = false;
        }
        outcome.fileSize = observer.fileSize;
        return outcome;
    }
    // withFacts is recorded so that DetailsText can tell a file whose facts were not asked for.
    outcome.facts = std::move(collector.facts);
    if (outcome.facts) outcome.fileSize = outcome.facts->fileLength;
    outcome.withFacts = withFacts;
    return outcome;
}

}  // namespace

FileOutcome InspectFile(const char* path, bool withFacts) {
    return Inspect([path](RichTextDocument& report, MessageSink& sink, InspectionObserver& observer) {
        return OpenAviFile(path, report, sink, kApplicationName, &observer);
    }, withFacts);
}

FileOutcome InspectSource(std::unique_ptr<platform::ByteSource> source, const char* name, bool withFacts) {
    // The source is moved into OpenAviSource inside the lambda; Inspect calls the lambda once, so
    // the move happens once.
    return Inspect([&source, name](RichTextDocument& report, MessageSink& sink, InspectionObserver& observer) {
        return OpenAviSource(std::move(source), name, report, sink, kApplicationName, &observer);
    }, withFacts);
}

void AddDecoders(FileOutcome& outcome, const decoders::DecoderLookup& lookup) {
    if (!outcome.Ok() || !outcome.facts) return;
    // One answer is appended per facts stream, in order, so decoders[j] belongs to stream j + 1; a
    // failed open or missing facts adds nothing.
    for (const facts::FileStream& stream : outcome.facts->streams) outcome.decoders.push_back(lookup.Ask(stream.headers));
}

FileOutcome FileErrorOutcome(std::string reason, bool reasonNamesPath) {
    FileOutcome outcome;
    outcome.outcome = Outcome::ReadError;
    outcome.message = Describe(Outcome::ReadError).message;
    outcome.reason = std::move(reason);
    outcome.reasonNamesPath = reasonNamesPath;
    // reasonAlone is set because the message is the generic read-error text, and the reason
    // carries the detail.
    outcome.reasonAlone = true;
    return outcome;
}

std::vector<std::pair<std::string, std::string>> NoDecoderFindings(const FileOutcome& outcome) {
    std::vector<std::pair<std::string, std::string>> findings;
    for (std::size_t j = 0; j < outcome.decoders.size(); ++j) {
        if (outcome.decoders[j] && outcome.decoders[j]->MissingDecoder()) {
            // Streams are numbered from 1, so entry j describes stream j + 1.
            findings.emplace_back("no-decoder", decoders::NoDecoderSentence(j + 1, *outcome.decoders[j]));
        }
    }
    return findings;
}


std::string ShownPath(const std::string& path) { return platform::MaskCredentials(path); }

FileOutcome UnreadableFolderOutcome(int systemError, const std::string& reason) {
    FileOutcome outcome;
    outcome.outcome = Outcome::CantOpen;
    outcome.message = Describe(Outcome::CantOpen).message;
    // An empty reason is replaced by "cannot read the folder: " and the system's wording for the
    // error; a given reason is used as it stands.
    outcome.reason = reason.empty() ? "cannot read the folder: " + platform::SystemErrorText(systemError) : reason;
    outcome.reasonAlone = true;
    return outcome;
}

}  // namespace kelvara::inspection
