#include "facts/FactsCollector.h"

#include <exception>

#include "facts/DepthWalk.h"

namespace kelvara::facts {

void FactsCollector::OnStreamsRead(const AviHeaderReader& reader, std::int32_t count, const StreamInfo* streams,
                                   const StreamInfo* timeStream) {
    FileFacts& found = facts.emplace();
    found.count = count;
    if (streams != nullptr && count > 0) {
        found.streams.assign(streams, streams + count);
    }
    found.mainHeader = reader.MainHeader();
    found.riffSize = reader.RiffSize();
    found.fileLength = reader.GetLength();
    found.streamFacts = reader.Facts();
    found.streamFacts.resize(found.streams.size());
    if (timeStream != nullptr) {
        found.time = FieldText(timeStream->durationText);
    }
}

void FactsCollector::ReadPastStreamLists(AviHeaderReader& reader) {
    if (!facts) return;
    try {
        facts->depth = WalkDepth(reader);
    } catch (const std::exception&) {
        // Out of memory for a tag's text: the report goes on without the facts beyond it.
        facts->depth = DepthFacts{};
        facts->depth.readFailed = true;
    }
}

}  // namespace kelvara::facts
