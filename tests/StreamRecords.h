#pragma once

#include <cstdint>
#include <cstring>

#include "reader/StreamInfo.h"

namespace kelvara::testing {

// Records as the header walk fills them, for the writers' tests.
inline StreamInfo VideoRecord(std::int32_t width, std::int32_t height, double rate, const char* duration,
                              const char* name, const char* company) {
    StreamInfo stream{};
    stream.kind = StreamKind::Video;
    stream.widthOrSampleRate = width;
    stream.heightOrChannels = height;
    stream.frameRate = rate;
    std::strncpy(stream.durationText, duration, sizeof stream.durationText - 1);
    std::strncpy(stream.codecName, name, sizeof stream.codecName - 1);
    std::strncpy(stream.codecCompany, company, sizeof stream.codecCompany - 1);
    return stream;
}

inline StreamInfo AudioRecord(std::int32_t rate, std::int32_t channels, const char* name, const char* company) {
    StreamInfo stream = VideoRecord(rate, channels, 0.0, "", name, company);
    stream.kind = StreamKind::Audio;
    return stream;
}

}  // namespace kelvara::testing
