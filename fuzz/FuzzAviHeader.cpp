// Runs a whole inspection on arbitrary bytes: open, main header, stream lists, records, and
// the report written into an in-memory document.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include <sys/mman.h>
#include <unistd.h>

#include <kelvara/kelvara.h>

#include "facts/DepthWalk.h"
#include "reader/AviHeaderReader.h"
#include "inspection/FileOutcome.h"
#include "inspection/DetailsReport.h"
#include "inspection/JsonReport.h"
#include "report/OpenAviFile.h"
#include "report/RichTextDocument.h"

namespace {

// One in-memory file for the whole run, reached by path as a user's file would be.
struct MemoryFile {
    int descriptor = ::memfd_create("kelvara-fuzz", MFD_CLOEXEC);
    std::string path = "/proc/self/fd/" + std::to_string(descriptor);
};

void RequireTerminated(const char* text, std::size_t capacity) {
    if (::strnlen(text, capacity) == capacity) {
        std::abort();
    }
}

class CountingSink : public kelvara::MessageSink {
public:
    void ShowMessage(std::string_view, std::string_view, kelvara::MessageIcon) override { ++messages; }
    int messages = 0;
};

class Checks : public kelvara::InspectionObserver {
public:
    explicit Checks(std::size_t size) : size_(size) {}
    void OnStreamsRead(const kelvara::AviHeaderReader& reader, std::int32_t count, const kelvara::StreamInfo* streams,
                       const kelvara::StreamInfo*) override {
        for (std::int32_t i = 0; streams != nullptr && i < count; ++i) {
            RequireTerminated(streams[i].durationText, sizeof streams[i].durationText);
            RequireTerminated(streams[i].codecName, sizeof streams[i].codecName);
            RequireTerminated(streams[i].codecCompany, sizeof streams[i].codecCompany);
        }
        // Backward skips may read a byte again, but every identifier read lies beyond the one
        // before it, so reading stays within a small multiple of the file's size.
        if (reader.BytesDelivered() > 64 * (std::uint64_t{size_} + 1)) {
            std::abort();
        }
        reported = true;
    }
    // The depth walk on every input, checked against its bounds; the collector of the
    // command-line tool's inspection below runs it again as the program does.
    void ReadPastStreamLists(kelvara::AviHeaderReader& reader) override {
        const std::uint64_t before = reader.BytesSourceReceived();
        const kelvara::facts::DepthFacts depth = kelvara::facts::WalkDepth(reader);
        if (before <= kelvara::facts::kHeaderByteBudget && reader.BytesSourceReceived() > kelvara::facts::kHeaderByteBudget) {
            std::abort();
        }
        if (depth.riffSegments > kelvara::facts::kMaxRiffSegments || depth.bytesFetched != reader.BytesSourceReceived() - before ||
            depth.streams.size() > size_ / 12 + 1 || depth.info.size() > size_ / 8 + 1) {
            std::abort();
        }
        for (const kelvara::facts::InfoTag& tag : depth.info) {
            if (tag.text.size() > kelvara::facts::kMaxTextBytes || tag.id.size() < 4 || tag.id.size() > 16) std::abort();
        }
        for (const kelvara::facts::StreamDepth& stream : depth.streams) {
            if (stream.name && stream.name->size() > kelvara::facts::kMaxTextBytes) std::abort();
        }
        if (depth.idx1Entries && depth.idx1 != true) std::abort();
    }
    bool reported = false;

private:
    std::size_t size_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static MemoryFile file;
    if (file.descriptor < 0 || ::ftruncate(file.descriptor, 0) != 0 ||
        ::pwrite(file.descriptor, data, size, 0) != static_cast<ssize_t>(size)) {
        std::abort();
    }
    kelvara::RichTextDocument view;
    CountingSink sink;
    Checks checks(size);
    try {
        kelvara::OpenAviFile(file.path.c_str(), view, sink, kelvara::kApplicationName, &checks);
    } catch (const kelvara::platform::FileException&) {
        return 0;  // a skip before the start of the file: reported to the user, not a fault
    }
    // Exactly one outcome: a report or one message.
    if (checks.reported == (sink.messages != 0) || sink.messages > 1 ||
        (checks.reported && !view.PlainText().starts_with("  General:"))) {
        std::abort();
    }
    // The command-line tool's view of the same file: header facts, findings, JSON and details.
    const kelvara::inspection::FileOutcome outcome = kelvara::inspection::InspectFile(file.path.c_str(), true);
    if ((outcome.Ok()) != checks.reported) {
        std::abort();
    }
    kelvara::inspection::JsonReport json(kelvara::inspection::JsonReport::Form::Lines);
    const std::string line = json.Add(file.path.c_str(), outcome);
    if (line.empty() || line.back() != '\n' || line.find('\n') != line.size() - 1) {
        std::abort();
    }
    // The report is the same without the depth walk as with it.
    kelvara::RichTextDocument plainView;
    CountingSink plainSink;
    kelvara::OpenAviFile(file.path.c_str(), plainView, plainSink);
    if (plainSink.messages != sink.messages || plainView.PlainText() != view.PlainText() ||
        outcome.report.PlainText() != view.PlainText()) {
        std::abort();
    }
    (void)kelvara::inspection::DetailsText(outcome);

    // The library over the same bytes from memory, with and without the facts: the file's
    // outcome, its report, and the JSON the tool gives, but for the path.
    for (const unsigned flags : {0u, unsigned{KELVARA_FACTS}}) {
        kelvara_inspection* inspection = kelvara_inspect_memory(data, size, flags);
        if (inspection == nullptr) std::abort();
        const kelvara_outcome result = kelvara_outcome_of(inspection);
        const char* report = kelvara_report_text(inspection);
        const char* message = kelvara_message(inspection);
        const char* entry = kelvara_json(inspection);
        if ((result == KELVARA_OK) != (report != nullptr) || (result == KELVARA_OK) == (message != nullptr) ||
            entry == nullptr || std::strlen(entry) == 0) {
            std::abort();
        }
        // A skip before the start is a read error for both; the rest must agree exactly.
        if (static_cast<int>(result) != outcome.Status()) std::abort();
        if (report != nullptr && outcome.report.PlainText() != report) std::abort();
        if (flags != 0 && result == KELVARA_OK) {
            kelvara::inspection::JsonReport object(kelvara::inspection::JsonReport::Form::Object);
            if (object.Entry("", outcome) != entry) std::abort();
        }
        // Every typed stream, with every string read to its end; the same pointer each time.
        const std::size_t count = kelvara_stream_count(inspection);
        if (result != KELVARA_OK && count != 0) std::abort();
        for (std::size_t i = 0; i < count; ++i) {
            const kelvara_stream* stream = kelvara_stream_at(inspection, i);
            if (stream == nullptr || stream != kelvara_stream_at(inspection, i) ||
                stream->struct_size != sizeof(kelvara_stream) || stream->codec_name == nullptr ||
                stream->codec_company == nullptr) {
                std::abort();
            }
            (void)std::strlen(stream->codec_name);
            (void)std::strlen(stream->codec_company);
            if (stream->name != nullptr) (void)std::strlen(stream->name);
        }
        if (kelvara_stream_at(inspection, count) != nullptr) std::abort();
        for (std::size_t i = 0; i < kelvara_finding_count(inspection); ++i) {
            (void)std::strlen(kelvara_finding_id(inspection, i));
            (void)std::strlen(kelvara_finding_text(inspection, i));
        }
        kelvara_free(inspection);
    }
    return 0;
}
