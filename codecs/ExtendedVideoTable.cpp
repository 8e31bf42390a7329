#include "codecs/ExtendedCatalogue.h"

#include <iterator>

namespace kelvara {

// FourCCs that today's muxers and encoders write, one row per code; the lookup folds case, so
// "mpg1" and "MPG1" share a row. The names are those the codecs' makers and users know them by.
constexpr VideoCodecEntry ExtendedVideoCodecTable[] = {
    {"FMP4", "FFmpeg MPEG-4", "FFmpeg project"},
    {"DX50", "DivX 5 MPEG-4", "DivX, Inc."},
    {"FFV1", "FFV1 Lossless Video", "FFmpeg project"},
    {"VP80", "On2 VP8", "Google"},
    {"-", "", ""},
};

const std::size_t kExtendedVideoCodecRows = std::size(ExtendedVideoCodecTable) - 1;

}  // namespace kelvara
