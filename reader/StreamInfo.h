#pragma once

#include <cstdint>

namespace kelvara {

enum class StreamKind : std::int32_t {
    Video = 0,  // the stream header's type is exactly "vids"
    Audio = 1,  // any other stream whose format chunk was read
};

// One stream as the header walk found it. Value-initialised, it is all zero: a Video stream
// of 0 by 0 pixels with empty texts, which is what a list without a format chunk yields.
struct StreamInfo {
    StreamKind kind;
    std::int32_t widthOrSampleRate;  // frame width, or sampling rate in Hz
    std::int32_t heightOrChannels;   // frame height, or channel count
    double frameRate;                // video only
    char durationText[10];           // video only; at most 9 characters
    char codecName[255];
    char codecCompany[255];
};

}  // namespace kelvara
