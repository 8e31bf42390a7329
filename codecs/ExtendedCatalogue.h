#pragma once

#include <cstddef>
#include <cstdint>

#include "codecs/AudioFormatTable.h"
#include "codecs/VideoCodecTable.h"

// Rows of our own for the codes that today's muxers write and the two original catalogues
// lack. They are looked up only after the original rows, so an original row always wins.
namespace kelvara {

// Company may be empty where no maker is known. A FourCC of "-" ends the table.
extern const VideoCodecEntry ExtendedVideoCodecTable[];
extern const std::size_t kExtendedVideoCodecRows;
// A negative tag ends the table.
extern const AudioFormatEntry ExtendedAudioFormatTable[];
extern const std::size_t kExtendedAudioFormatRows;

// Which table named a code.
enum class Catalogue { None, Original, Extended };

// "original" or "extended"; none where no table named the code.
inline const char* CatalogueName(Catalogue catalogue) {
    switch (catalogue) {
        case Catalogue::Original: return "original";
        case Catalogue::Extended: return "extended";
        case Catalogue::None: break;
    }
    return nullptr;
}

// The extended rows alone: case folded, a NUL ends the code, as the original lookup does.
// Writes name and company and returns true only when a row matches.
bool LookUpExtendedVideoCodec(const std::uint8_t* code, char* nameBuffer, char* companyBuffer);
bool LookUpExtendedAudioFormat(std::int32_t formatTag, char* nameBuffer, char* companyBuffer);

}  // namespace kelvara
