#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "codecs/FormatIdentity.h"
#include "inspection/FileOutcome.h"
#include "reader/StreamInfo.h"

namespace kelvara::inspection {

// One video or audio stream as every surface gives it, typed: what the report says of it, the
// codes behind its names, its rates and its length. Filled once from the records and header
// bytes of an inspection; the renderings read it rather than the records.
struct Stream {
    StreamKind kind = StreamKind::Video;
    unsigned number = 0;              // 1-based, counting every stream list, as the report does
    std::uint32_t handler = 0;        // fccHandler, as read (little-endian)
    std::uint32_t codecTag = 0;       // video: biCompression; audio: wFormatTag, or the SubFormat's
    std::string codecName;            // the report's compression text
    std::string codecCompany;         // the report's company text, empty where none
    const char* catalogue = nullptr;  // "original", "extended", or none
    std::int32_t width = 0, height = 0;          // video: the report's frame size
    std::uint32_t rate = 0, scale = 0;           // dwRate and dwScale
    std::optional<double> framesPerSecond;       // video, where the rate is a number
    std::uint32_t sampleRate = 0;                // audio: the report's sampling rate
    std::uint16_t channels = 0;                  // audio
    std::uint16_t bitsPerSample = 0;             // audio, 0 where not given
    std::optional<double> seconds;               // dwLength x dwScale / dwRate, exactly
    std::optional<std::uint64_t> bitRate;        // bits per second, where the headers give it
    std::optional<std::string> name;             // strn, as the file holds it, where read
    bool hasFormat = false;                      // the list had a format chunk
    std::optional<FormatIdentity> format;        // what the stream holds, where the code is known
    std::optional<std::int32_t> bitmapWidth, bitmapHeight;  // video: biWidth, biHeight as read
};

// The format a stream's headers say it holds: video by the bitmap header's compression (the
// handler only where that is unknown), audio by the format tag or the SubFormat, PCM by depth.
std::optional<FormatIdentity> FormatOf(const StreamFacts& headers);

// The video and audio streams of a successful inspection, in file order; none otherwise.
std::vector<Stream> StreamsOf(const FileOutcome& outcome);

}  // namespace kelvara::inspection
