#include "codecs/ExtendedCatalogue.h"

#include <iterator>

namespace kelvara {

// Format tags that today's muxers write and the original audio catalogue lacks.
constexpr AudioFormatEntry ExtendedAudioFormatTable[] = {
    {0x00FF, "AAC", ""},
    {0xF1AC, "FLAC", "Xiph.Org Foundation"},
    {0xFFFE, "Extensible Wave Format", "Microsoft Corporation"},
    {-1, "", ""},
};

const std::size_t kExtendedAudioFormatRows = std::size(ExtendedAudioFormatTable) - 1;

}  // namespace kelvara
