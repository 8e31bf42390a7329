/*
 * Collects one file's facts in two steps: OnStreamsRead builds FileFacts from the report's walk,
 * then ReadPastStreamLists runs the depth walk and hands each strl's findings to the stream at the
 * same position.
 */
#include "facts/FactsCollector.h"

#include <exception>

#include "facts/DepthWalk.h"

namespace kelvara::facts {

void FactsCollector::OnStreamsRead(const AviHeaderReader& reader, std::int32_t count, const StreamInfo* streams,
                                   const StreamInfo* timeStream) {
    FileFacts& found = facts.emplace();
    found.count = count;
    const std::vector<StreamFacts>& headers = reader.Facts();
    // With no streams array no records are kept; where header facts are fewer than count, empty
    // StreamFacts fill in.
    for (std::int32_t i = 0; streams != nullptr && i < count; ++i) {
        const auto at = static_cast<std::size_t>(i);
        found.streams.push_back({streams[at], at < headers.size() ? headers[at] : StreamFacts{}, std::nullopt});
    }
    found.mainHeader = reader.MainHeader();
    found.riffSize = reader.RiffSize();
    found.fileLength = reader.GetLength();
    if (timeStream != nullptr) {
        found.time = FieldText(timeStream->durationText);
    }
}

void FactsCollector::ReadPastStreamLists(AviHeaderReader& reader) {
    // Nothing to attach depth to unless OnStreamsRead ran.
    if (!facts || !readDepth) return;
    try {
        facts->depth = WalkDepth(reader);
        std::vector<StreamDepth>& lists = facts->depth.streams;
        // Paired by position; strl lists beyond the records are dropped, and records beyond them
        // keep no depth.
        for (std::size_t i = 0; i < lists.size() && i < facts->streams.size(); ++i) {
            facts->streams[i].depth = std::move(lists[i]);
        }
        lists.clear();
    } catch (const std::exception&) {
        // Out of memory for a tag's text: the report goes on without the facts beyond it.
        facts->depth = DepthFacts{};
        facts->depth.readFailed = true;
    }
}

}  // namespace kelvara::facts
