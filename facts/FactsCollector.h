#pragma once

#include <optional>

#include "facts/FileFacts.h"
#include "report/OpenAviFile.h"

namespace kelvara::facts {

// Collects a file's facts during one inspection: the records and header bytes of the report's
// walk, then the depth walk. Handed to OpenAviFile as its observer; `facts` is set only when the
// walk succeeded.
class FactsCollector final : public InspectionObserver {
public:
    void OnStreamsRead(const AviHeaderReader& reader, std::int32_t count, const StreamInfo* streams,
                       const StreamInfo* timeStream) override;
    void ReadPastStreamLists(AviHeaderReader& reader) override;

    std::optional<FileFacts> facts;
    bool readDepth = true;  // off: the records and header bytes only, no reads past the stream lists
};

}  // namespace kelvara::facts
